#include "backends/window/window_pads.h"

#include <algorithm>
#include <array>
#include <utility>

#include "state/game_state.h"

namespace {

constexpr int PlayPollMs = 8;  // a turn is seen within half a frame of a 60 Hz display
// While the program waits for a key, a press seen within 50 ms is as quick as a person can
// tell; each wake costs a window thread's turn, and SDL polls every 1 ms if left to itself.
constexpr int WaitPollMs = 50;
constexpr int NoPadPollMs = 250;  // a pad plugged in shows within a quarter of a second
constexpr float AxisRange = 32767.0f;

struct ButtonRow {
  SDL_GameControllerButton Sdl;
  PadButton Pad;
};

// SDL's controller buttons in the standard layout's places; the d-pad is read as buttons, so a
// pad whose d-pad is an axis or a hat reads the same once SDL knows its mapping.
constexpr std::array Buttons = {
    ButtonRow{SDL_CONTROLLER_BUTTON_A, PadA},
    ButtonRow{SDL_CONTROLLER_BUTTON_B, PadB},
    ButtonRow{SDL_CONTROLLER_BUTTON_X, PadX},
    ButtonRow{SDL_CONTROLLER_BUTTON_Y, PadY},
    ButtonRow{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadLeftShoulder},
    ButtonRow{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadRightShoulder},
    ButtonRow{SDL_CONTROLLER_BUTTON_BACK, PadBack},
    ButtonRow{SDL_CONTROLLER_BUTTON_START, PadStart},
    ButtonRow{SDL_CONTROLLER_BUTTON_LEFTSTICK, PadLeftStickPress},
    ButtonRow{SDL_CONTROLLER_BUTTON_RIGHTSTICK, PadRightStickPress},
    ButtonRow{SDL_CONTROLLER_BUTTON_DPAD_UP, PadUp},
    ButtonRow{SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadDown},
    ButtonRow{SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadLeft},
    ButtonRow{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadRight},
};

PadState Read(SDL_GameController* controller) {
  PadState pad;
  pad.StickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) / AxisRange;
  pad.StickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY) / AxisRange;
  for (const ButtonRow& row : Buttons) {
    pad.Pressed[row.Pad] = SDL_GameControllerGetButton(controller, row.Sdl) == 1;
  }
  return pad;
}

}  // namespace

WindowPads::WindowPads() : Players(MaxPlayers) {
  Started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  // With their events on, SDL's event wait wakes every millisecond while any pad exists; read
  // at the window's own wakes instead, the pads cost nothing while the program waits.
  SDL_JoystickEventState(SDL_IGNORE);
  SDL_GameControllerEventState(SDL_IGNORE);
}

WindowPads::~WindowPads() {
  for (Pad& pad : Pads) SDL_GameControllerClose(pad.Controller);
  if (Started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

int WindowPads::PollIntervalMs(ProgramPhase phase) const {
  if (Pads.empty()) return NoPadPollMs;
  return phase == ProgramPhase::Play ? PlayPollMs : WaitPollMs;
}

// Two pads of one make share a GUID: the second is told apart by its place among them, which
// it keeps as long as the first stays.
std::string WindowPads::IdOf(int deviceIndex) const {
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(deviceIndex), guid, sizeof guid);
  for (int copy = 1;; ++copy) {
    const std::string id = std::string(guid) + "#" + std::to_string(copy);
    const bool taken =
        std::any_of(Pads.begin(), Pads.end(), [&](const Pad& p) { return p.Id == id; });
    if (!taken) return id;
  }
}

// Each joystick is looked at once: asking SDL whether one is a game controller searches its
// whole mapping database, far too slow for every wake.
void WindowPads::OpenNew() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
    const bool open =
        std::any_of(Pads.begin(), Pads.end(), [&](const Pad& p) { return p.Instance == instance; });
    if (open || std::find(Passed.begin(), Passed.end(), instance) != Passed.end()) continue;
    Passed.push_back(instance);
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(i);
    if (controller == nullptr) continue;
    const std::string id = IdOf(i);
    const auto player = Players.Connect(id);
    if (!player) {
      SDL_GameControllerClose(controller);  // every player has a pad
      continue;
    }
    Passed.pop_back();
    Pads.push_back({controller, instance, id, PadMapper(*player)});
  }
}

// A pad gone frees its player for a pad passed over before, so those are looked at again.
void WindowPads::CloseGone() {
  const std::size_t removed = std::erase_if(Pads, [this](Pad& pad) {
    if (SDL_GameControllerGetAttached(pad.Controller)) return false;
    SDL_GameControllerClose(pad.Controller);
    Players.Disconnect(pad.Id);
    return true;
  });
  if (removed > 0) Passed.clear();
}

void WindowPads::Poll(ProgramPhase phase, bool& escapeLatched,
                      const std::function<void(PcKey)>& type) {
  EndEscapeLatchOutsidePlay(phase, escapeLatched);  // also when no pad has been read since
  if (!Started) return;
  SDL_GameControllerUpdate();  // also finds pads plugged in or pulled out
  CloseGone();
  OpenNew();
  for (Pad& pad : Pads) {
    for (const PcKey& key : pad.Mapper.Poll(Read(pad.Controller), phase, escapeLatched)) type(key);
  }
}
