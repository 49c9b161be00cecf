// What the page (page.js) calls when the browser reports a key or a change of visibility. These
// run while the program is suspended in one of its waits, and never suspend themselves.
#include <emscripten.h>

#include <cstdint>
#include <string_view>

#include "backends/page/page_backend.h"
#include "backends/shared/physical_keys.h"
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

// The browser's own keys: tabs, windows, reload, full screen, developer tools and the menus
// reached with Ctrl or Alt. The game gets them too but does not take them from the browser.
bool BrowserKeeps(std::uint16_t usage, KeyModifiers held) {
  constexpr std::uint16_t F1 = 0x3A;
  constexpr std::uint16_t F12 = 0x45;
  return held.Ctrl || held.Alt || (usage >= F1 && usage <= F12);
}

char CodeName[32];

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
    TypeBreak();
    return 1;
  }
  const auto typed = TranslateUsage(*usage, held);
  if (typed) TypeKey(*typed);
  return typed && !BrowserKeeps(*usage, held) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void OrvanVisibility(int hidden) {
  if (PageBackend* backend = RunningPageBackend()) backend->SetHidden(hidden != 0);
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
