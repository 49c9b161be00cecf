// What page_pads.js calls: a pad connected or gone, and each pad's state once an animation
// frame. These run while the program is suspended in one of its waits.
#include "backends/page/page_pads.h"

#include <emscripten.h>

#include <map>
#include <string>

#include "backends/page/page_backend.h"
#include "backends/page/page_peer.h"
#include "input/pad_mapper.h"
#include "input/pad_players.h"
#include "state/game_state.h"

namespace {

// Buttons as page_pads.js packs them: bit i for the standard layout's button i.
constexpr int PackedButtons = PadButtonCount;

struct Pads {
  PadPlayers Players{MaxPlayers};
  std::map<int, PadMapper> ByIndex;  // the pads connected now, by the Gamepad API's index
  bool EscapeLatched = false;
};

Pads& Connected() {
  static Pads pads;
  return pads;
}

ProgramPhase Phase() {
  if (const PagePeer* peer = RunningPagePeer()) return peer->Phase();
  const PageBackend* backend = RunningPageBackend();
  return backend != nullptr ? backend->Phase() : ProgramPhase::Menu;
}

}  // namespace

void PadsSawKeyboardKey(const PcKey& typed) {
  LatchOnKeyboardEscape(typed, Phase(), Connected().EscapeLatched);
}

extern "C" {

// A pad was connected at `index`: it takes the next player, or its own again.
EMSCRIPTEN_KEEPALIVE void OrvanPadConnected(int index) {
  Pads& pads = Connected();
  if (pads.ByIndex.contains(index)) return;
  if (const auto player = pads.Players.Connect(std::to_string(index))) {
    pads.ByIndex.emplace(index, PadMapper(*player));
  }
}

EMSCRIPTEN_KEEPALIVE void OrvanPadGone(int index) {
  Pads& pads = Connected();
  pads.ByIndex.erase(index);
  pads.Players.Disconnect(std::to_string(index));
}

// Whether the program is at its menu or not running (page_room.js asks before the key ! throws
// a game away).
EMSCRIPTEN_KEEPALIVE int OrvanAtMenu() {
  return Phase() == ProgramPhase::Menu ? 1 : 0;
}

// The pad at `index` as read this frame: its left stick and its buttons (bit i button i).
// Returns how many keys it typed, for page_pads.js to wake the program's wait.
EMSCRIPTEN_KEEPALIVE int OrvanPadRead(int index, double stickX, double stickY, int buttons) {
  Pads& pads = Connected();
  const ProgramPhase phase = Phase();
  EndEscapeLatchOutsidePlay(phase, pads.EscapeLatched);
  const auto pad = pads.ByIndex.find(index);
  PageBackend* backend = RunningPageBackend();
  if (pad == pads.ByIndex.end()) return 0;
  PadState state;
  state.StickX = static_cast<float>(stickX);
  state.StickY = static_cast<float>(stickY);
  for (int i = 0; i < PackedButtons; ++i) state.Pressed[i] = (buttons & (1 << i)) != 0;
  // Read also between runs and in a replay, so that a button held into a run types nothing.
  int typed = 0;
  PagePeer* peer = RunningPagePeer();
  for (const PcKey& key : pad->second.Poll(state, phase, pads.EscapeLatched)) {
    if (peer != nullptr) {
      peer->KeyTyped(ScriptedKey::Of(key));
    } else if (backend != nullptr && !backend->Replaying()) {
      backend->Typed(ScriptedKey::Of(key));
    } else {
      continue;
    }
    ++typed;
  }
  return typed;
}
}
