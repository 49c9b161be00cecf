// What the page (page.js) calls when the browser reports a key or a change of visibility. These
// run while the program is suspended in one of its waits, and never suspend themselves.
#include <emscripten.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "backends/page/page_backend.h"
#include "backends/page/page_keys.h"
#include "backends/page/page_pads.h"
#include "backends/page/page_peer.h"
#include "backends/page/page_replay.h"
#include "backends/page/run_in_page.h"
#include "input/physical_keys.h"
#include "services/backend.h"

namespace {

// Bits of the modifiers argument, as page.js packs them.
constexpr int ShiftBit = 1;
constexpr int CtrlBit = 2;
constexpr int AltBit = 4;
constexpr int CapsLockBit = 8;
constexpr int NumLockBit = 16;

KeyModifiers Unpacked(int bits) {
  KeyModifiers held;
  held.Shift = (bits & ShiftBit) != 0;
  held.Ctrl = (bits & CtrlBit) != 0;
  held.Alt = (bits & AltBit) != 0;
  held.CapsLock = (bits & CapsLockBit) != 0;
  held.NumLock = (bits & NumLockBit) != 0;
  return held;
}

// Function keys by their USB usage.
constexpr std::uint16_t F1 = 0x3A;
constexpr std::uint16_t F3 = 0x3C;
constexpr std::uint16_t F12 = 0x45;

// The browser's own keys: tabs, windows, reload, full screen, developer tools and the menus
// reached with Ctrl or Alt. The game gets them too but does not take them from the browser.
bool BrowserKeeps(std::uint16_t usage, KeyModifiers held) {
  return held.Ctrl || held.Alt || (usage >= F1 && usage <= F12);
}

// F3 alone, in a room: the network figures on the room's line, shown or put away.
bool IsStatsKey(std::uint16_t usage, KeyModifiers held) {
  return usage == F3 && !held.Shift && !held.Ctrl && !held.Alt;
}

char CodeName[32];

// What a key reaches: the room's game or the run in progress, or nothing between runs.
void Type(const ScriptedKey& key) {
  if (PagePeer* peer = RunningPagePeer()) {
    peer->KeyTyped(key);
  } else if (PageBackend* backend = RunningPageBackend()) {
    backend->Typed(key);
  }
}

// Handed to page.js, which copies them before it calls again.
std::string Handed;

}  // namespace

extern "C" {

// Where page.js writes the KeyboardEvent.code of the key it reports next.
EMSCRIPTEN_KEEPALIVE char* OrvanCodeBuffer() {
  return CodeName;
}

// A key went down at the position named in the code buffer. Returns 1 when the page should
// stop the browser's own action for it.
EMSCRIPTEN_KEEPALIVE int OrvanKeyDown(int modifiers) {
  const auto usage = UsageOfCode(std::string_view(CodeName));
  if (!usage) return 0;
  const KeyModifiers held = Unpacked(modifiers);
  if (IsCtrlBreakUsage(*usage, held)) {
    Type(ScriptedKey{0, ScriptedKey::Kind::Break, 0, 0});
    return 1;
  }
  // In a room the figures are the page's, like the line they show on, and the browser's find
  // waits; offline F3 stays the game's key it always was.
  if (PagePeer* peer = RunningPagePeer(); peer != nullptr && IsStatsKey(*usage, held)) {
    peer->ToggleStats();
    return 1;
  }
  // A key of the players' own types its action's game key, whatever the modifiers held.
  auto typed = PageKeyBindings().Typed(*usage);
  if (!typed) typed = TranslateUsage(*usage, held);
  if (typed) {
    PadsSawKeyboardKey(*typed);
    Type(ScriptedKey::Of(*typed));
  }
  return typed && !BrowserKeeps(*usage, held) ? 1 : 0;
}

// The help's button for F3: in a room, the network figures shown or put away.
EMSCRIPTEN_KEEPALIVE void OrvanToggleStats() {
  if (PagePeer* peer = RunningPagePeer()) peer->ToggleStats();
}

EMSCRIPTEN_KEEPALIVE void OrvanVisibility(int hidden) {
  if (PageBackend* backend = RunningPageBackend()) backend->SetHidden(hidden != 0);
}

// A recording opened in the page (`length` bytes at `text`): replayed from the next wait on, or
// refused. Returns the refusal, one line; empty when it is replayed.
EMSCRIPTEN_KEEPALIVE const char* OrvanOpenRecording(const char* text, int length) {
  std::string error;
  auto replay = ReadPageReplay(std::string_view(text, static_cast<std::size_t>(length)), error);
  if (replay) ChooseReplay(std::move(*replay));
  Handed = replay ? std::string() : error;
  return Handed.c_str();
}

// The replay's controls: 0 holds it still (value 1) or lets it go on (0), 1 sets its speed
// (value 1, 2 or 4), 2 starts it again from its beginning.
EMSCRIPTEN_KEEPALIVE void OrvanReplayControl(int action, int value) {
  PageBackend* backend = RunningPageBackend();
  if (action == 2) {
    ChooseReplayAgain();
    return;
  }
  if (backend == nullptr || !backend->Replaying()) return;
  if (action == 0) backend->SetReplayPaused(value != 0);
  if (action == 1 && (value == 1 || value == 2 || value == 4)) backend->SetReplaySpeed(value);
}

// A fresh program on the keyboard, after a run has ended or instead of a replay.
EMSCRIPTEN_KEEPALIVE void OrvanStartLive() {
  ChooseLiveRun();
}

// The recording of the last game played here, as a file holds it (empty: none yet).
EMSCRIPTEN_KEEPALIVE const char* OrvanRecordingText() {
  Handed = LastRecording();
  return Handed.c_str();
}

// For the benchmark: the program's clock, the ticks of play, the real seconds between them and
// the frames drawn meanwhile.
EMSCRIPTEN_KEEPALIVE double OrvanStat(int which) {
  PageBackend* backend = RunningPageBackend();
  if (backend == nullptr) return 0.0;
  const PlayStats& play = backend->Stats();
  switch (which) {
    case 0:
      return static_cast<double>(backend->NowMicros()) / 1000.0;
    case 1:
      return static_cast<double>(play.Ticks);
    case 2:
      return static_cast<double>(play.TickMicros) / 1e6;
    case 3:
      return static_cast<double>(play.Frames);
    default:
      return 0.0;
  }
}
}
