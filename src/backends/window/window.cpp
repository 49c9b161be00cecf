// The program in a real window. The window thread (this one) owns SDL: the window, its events
// and presenting. The program runs on a game thread of its own, so no present and no event can
// lengthen a tick; it hands its screen over at its wait points.
#include "backends/window/window.h"

#include <SDL.h>
#include <sys/prctl.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "backends/shared/online_lines.h"
#include "backends/window/display_loss.h"
#include "backends/window/event_loop.h"
#include "backends/window/frame_mailbox.h"
#include "backends/window/interrupt_watch.h"
#include "backends/window/key_translation.h"
#include "backends/window/message_courier.h"
#include "backends/window/quiet_standard_error.h"
#include "backends/window/screenshot.h"
#include "backends/window/window_backend.h"
#include "backends/window/window_messages.h"
#include "backends/window/window_pads.h"
#include "backends/window/window_peer.h"
#include "backends/window/window_view.h"
#include "room_client/room_roster.h"
#include "services/backend.h"
#include "services/exit_codes.h"
#include "services/screen_size.h"

namespace {

constexpr const char* WindowTitle = "Kolvar Orvan";
// A replay's last screen may be blank (the program quit): the title says it is over.
constexpr const char* ReplayOverTitle = "Kolvar Orvan - konec zaznamu";
constexpr const char* ReplayCutOffTitle = "Kolvar Orvan - zaznam prerusen";

// Only drivers that show the window to a person: the offscreen one, which SDL would pick when
// there is no display, would leave the game running unseen.
constexpr const char* DisplayDrivers = "x11,wayland,KMSDRM";

bool OpenQuietly(WindowView& view, const WindowOptions& options) {
  // An empty SDL_VIDEODRIVER counts as unset: SDL would take it as leave to try every driver.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool empty = asked != nullptr && *asked == '\0';
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, DisplayDrivers,
                          empty ? SDL_HINT_OVERRIDE : SDL_HINT_NORMAL);
  const QuietStandardError quiet;
  const std::string title = options.TitleNote.empty()
                                ? WindowTitle
                                : std::string(WindowTitle) + " - " + options.TitleNote;
  return view.Open(title.c_str(), ScreenWidth, ScreenHeight, options) && RegisterMessages();
}

// Print Screen saves the screen once the window shows every frame handed to it before the key.
bool ScreenshotWanted = false;
ScreenshotTaker Screenshots;

// The game thread may be mid-tick or held on a replay's last screen; nothing of it needs
// finishing. A screenshot being saved does: its line has been promised.
[[noreturn]] void EndAtOnce(WindowBackend& backend, int code) {
  Screenshots.Finish();
  backend.Closing();
  IgnoreDisplayErrorsFromNowOn();
  QuitSdl();
  std::_Exit(code);
}

void TypeBreakFromWindow(WindowBackend& backend) {
  if (backend.Replaying()) EndAtOnce(backend, CtrlBreakExitCode);
  backend.Typed({.Type = ScriptedKey::Kind::Break});
}

// In a replay typed keys never reach the game: Esc stops it, and once it has shown its last
// screen any key does.
void OnReplayKey(SDL_Scancode scancode, WindowBackend& backend) {
  if (scancode == SDL_SCANCODE_ESCAPE || backend.ReplayOver()) {
    EndAtOnce(backend, QuitExitCode);
  }
}

// Alt+Enter takes effect once the keys typed before it have reached the game, and a burst of
// toggles as one: without a window manager SDL spends about a tenth of a second on each toggle,
// which would hold back every key behind them.
bool ToggleWanted = false;

// Set by an Esc typed in play, from a pad or the keyboard: no pad types anything more until the
// program waits for a key, so no heading reaches the menu.
bool EscapeLatched = false;

// Set once a room has ended without this machine's program ending it (the host gone, the
// server lost): the window keeps its last screen and the reason under it until a key or its
// close, so the player sees the result and why.
std::atomic<bool> RoomOverShown{false};
bool RoomOverSeen = false;  // window thread: the key or close that lets the window go came

void OnKeyDown(const SDL_KeyboardEvent& key, WindowBackend& backend, const KeyBindings& own) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const Uint16 modifiers = key.keysym.mod;
  // Alt+Enter belongs to the window, never to the game.
  if (scancode == SDL_SCANCODE_RETURN && (modifiers & KMOD_ALT)) {
    if (!key.repeat) ToggleWanted = !ToggleWanted;
    return;
  }
  // The screenshot key belongs to the window too, in a replay as in play: no game key is typed,
  // so the run and its recording are as without it.
  if (IsScreenshotKey(scancode, modifiers)) {
    if (!key.repeat) ScreenshotWanted = true;
    return;
  }
  // In a room the network figures are the window's, like the line they show on; offline F3
  // stays the game's key it always was.
  if (backend.Online() && IsStatsKey(scancode, modifiers)) {
    if (!key.repeat) backend.ToggleStats();
    return;
  }
  // A key of the players' own types its action's game key, whatever the modifiers held.
  auto typed = own.Typed(static_cast<std::uint16_t>(scancode));
  if (!typed) typed = TranslateKey(scancode, modifiers);
  const bool breaks = IsCtrlBreak(scancode, modifiers);
  if (RoomOverShown) {
    // Any key the game would take lets the window go; a modifier alone does not.
    if (!key.repeat && (typed || breaks)) RoomOverSeen = true;
    return;
  }
  if (breaks) {
    TypeBreakFromWindow(backend);
    return;
  }
  if (backend.Replaying()) {
    if (!key.repeat) OnReplayKey(scancode, backend);
    return;
  }
  if (typed) {
    LatchOnKeyboardEscape(*typed, backend.Phase(), EscapeLatched);
    backend.Typed(ScriptedKey::Of(*typed));
  }
}

// A burst of resizes or exposes is drawn once, after the last of them: redrawing for each would
// leave the window seconds behind the game.
bool RedrawWanted = false;

bool EventsWaiting() {
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
}

void OnWindowEvent(const SDL_WindowEvent& window, WindowView& view, WindowBackend& backend) {
  switch (window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
      RedrawWanted = true;
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      backend.SetRefreshRate(view.RefreshRate());
      break;
    default:
      break;
  }
}

// Set when the window is closed in a room: the game ends where it is, as a window closed
// offline, leaves the room and ends with QuitExitCode.
std::atomic<bool> LeftRoom{false};

void OnEvent(const SDL_Event& event, WindowView& view, WindowBackend& backend,
             const KeyBindings& own) {
  if (RoomOverShown && event.type == SDL_QUIT) {
    RoomOverSeen = true;
  } else if (event.type == SDL_QUIT && backend.Online()) {
    LeftRoom = true;
    backend.LeaveRoom();
  } else if (event.type == SDL_QUIT) {
    EndAtOnce(backend, QuitExitCode);
  } else if (event.type == SDL_KEYDOWN) {
    OnKeyDown(event.key, backend, own);
  } else if (event.type == SDL_WINDOWEVENT) {
    OnWindowEvent(event.window, view, backend);
  }
}

// Once, when a replay has shown its last screen; a recording cut off says so in one line too.
void TellReplayOver(WindowView& view, const ReplayScript& replay) {
  view.SetTitle(replay.CutOff ? ReplayCutOffTitle : ReplayOverTitle);
  if (replay.CutOff) {
    std::fprintf(stderr,
                 "orvan: the recording was cut off at %lld ms (it has no end line); its replay "
                 "ends there\n",
                 static_cast<long long>(replay.EndMs.value_or(0)));
  }
}

// The program played in a room on the program thread; the room is left once it ends.
int PlayInRoom(WindowPeer& peer, const WindowRoom& room) {
  RoomRoster roster(*room.Link, room.Game.Seat, room.Game.SeatsPresent,
                    [&peer](const std::string& members, const std::string& arrived) {
                      peer.Members(members, arrived);
                    });
  OnlineGame game(peer, roster, room.Game);
  peer.Plays(&game);
  room.Playing(&game);
  int code = game.Run();
  room.Playing(nullptr);
  peer.Plays(nullptr);
  room.Link->Close();
  if (game.Failure()) {
    const std::string failure = OnlineLine(*game.Failure());
    std::fprintf(stderr, "orvan: %s\n", failure.c_str());
    if (!game.FailureDetails().empty()) {
      std::fprintf(stderr, "orvan: %s\n", game.FailureDetails().c_str());
    }
    // A game that came apart from the others' ends at once, as it always has.
    if (code == QuitExitCode && !LeftRoom) {
      peer.Say(failure);
      RoomOverShown = true;
    }
  }
  return LeftRoom ? QuitExitCode : code;
}

// Blocks in SDL's event wait between events: while the program waits for a key and nothing
// changes, the window thread sleeps too, waking only for our own messages and to read the pads
// (a few times a second while none is open). Pads type like the keyboard, so a recording or a
// replay cannot tell them apart; in a replay they type nothing, like the keyboard.
void RunEvents(WindowView& view, FrameMailbox& frames, WindowBackend& backend, WindowPeer* peer,
               const WindowOptions& options) {
  WindowPads pads;
  EventLoopHooks hooks;
  hooks.Wait = [&](SDL_Event& event) {
    return WaitAtMost(event, pads.PollIntervalMs(backend.Phase()));
  };
  hooks.Handle = [&](const SDL_Event& event) { OnEvent(event, view, backend, options.Keys); };
  bool toldOver = false;
  hooks.AfterWake = [&] {
    if (TakeInterrupt()) {
      if (RoomOverShown) RoomOverSeen = true;
      TypeBreakFromWindow(backend);
    }
    if (!backend.Replaying()) {
      pads.Poll(backend.Phase(), EscapeLatched,
                [&backend](PcKey key) { backend.Typed(ScriptedKey::Of(key)); });
    }
    if (ToggleWanted && !EventsWaiting()) {
      ToggleWanted = false;
      view.ToggleFullscreen();
    }
    if (RedrawWanted && !EventsWaiting()) {
      RedrawWanted = false;
      view.Redraw();
    }
    view.ShowNewest(frames);
    // The window thread alone touches the screen it shows, so the copy races nothing.
    if (std::exchange(ScreenshotWanted, false)) Screenshots.Take(view.Screen());
    if (peer != nullptr) {
      if (const auto title = peer->NewTitle()) view.SetTitle(title->c_str());
      if (const auto status = peer->NewStatus()) view.SetStatus(*status);
    }
    if (backend.ReplayOver() && !std::exchange(toldOver, true)) {
      TellReplayOver(view, *options.Replay);
    }
  };
  hooks.StaysAfterEnd = [&backend] {  // on its last screen
    return backend.Replaying() || (RoomOverShown && !RoomOverSeen);
  };
  RunEventLoop(frames, hooks);
}

int RunBeside(WindowView& view, int (*program)(), const WindowOptions& options) {
  FrameMailbox frames;
  MessageCourier courier;
  WindowBackend backend(
      &frames, [&courier] { courier.Send(FrameWaiting); }, options);
  std::optional<WindowPeer> peer;
  if (options.Room) {
    peer.emplace(
        frames, [&courier] { courier.Send(FrameWaiting); }, *options.Room->Link, WindowTitle,
        options.Room->Title);
    backend.SeatAt(&*peer, options.Room->Link);
  }
  backend.SetRefreshRate(view.RefreshRate());
  EndWhenDisplayLost([&backend] { backend.Closing(); });
  int code = 0;
  std::thread game([&] {
    // Sleeps end within microseconds of their deadline, so a tick's wait sleeps all of it.
    prctl(PR_SET_TIMERSLACK, 1UL);
    code = peer ? PlayInRoom(*peer, *options.Room) : RunOnBackend(backend, program);
    frames.MarkEnded();
    courier.Send(ProgramEnded);
  });
  RunEvents(view, frames, backend, peer ? &*peer : nullptr, options);
  Screenshots.Finish();
  game.join();
  EndWhenDisplayLost({});  // the backend goes now
  return code;
}

}  // namespace

int RunInWindow(int (*program)(), const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT is Ctrl-Break, not a quit
  // From the start: one caught while the window opens is acted on at its first event.
  WatchInterrupts([] { Post(InterruptCaught); });
  int code = 0;
  {
    WindowView view;
    if (OpenQuietly(view, options)) {
      code = RunBeside(view, program, options);
      IgnoreDisplayErrorsFromNowOn();  // the window goes next
    } else {
      // Graphics cannot start, which the program finds out in InitGraph; the one line says why.
      std::fprintf(stderr, "orvan: %s\n", view.Refusal().c_str());
      // Nothing was played, so nothing is kept for a replay.
      if (options.Recorder != nullptr) options.Recorder->Discard();
      if (options.Room && options.Room->Game.Recorder != nullptr) {
        options.Room->Game.Recorder->Discard();
      }
      WindowBackend none(
          nullptr, [] {}, options);
      code = RunOnBackend(none, program);
    }
  }
  QuitSdl();
  return code;
}
