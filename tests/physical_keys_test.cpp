// The shared key table reached by the browser's names of key positions (KeyboardEvent.code):
// each name gives what the same position gives in the window.
#include "input/physical_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/pc_key_names.h"

namespace {

// Checks the path from a browser key name to a typed key in its two steps: the name is looked up
// as a USB usage, and the usage is translated together with the held modifiers. This helper chains
// both, so an empty result can come from either one: an unknown name, or a usage that types
// nothing. The table test therefore also checks the usage by itself, while the Ctrl+Break test
// works on the usage directly.
std::optional<PcKey> Typed(std::string_view code, KeyModifiers held) {
  const auto usage = UsageOfCode(code);
  if (!usage) return std::nullopt;
  return TranslateUsage(*usage, held);
}

constexpr KeyModifiers Plain{};
constexpr KeyModifiers Shift{.Shift = true};
constexpr KeyModifiers Ctrl{.Ctrl = true};
constexpr KeyModifiers NumLock{.NumLock = true};

struct CodeCase {
  std::string_view Code;
  std::uint16_t Usage;  // the USB usage, which SDL's scan code of the position equals
  KeyModifiers Held;
  std::optional<PcKey> Expected;
};

// Rows repeat a name where the modifiers change the result: Numpad7 types '7' plain but gives scan
// code 71 with Shift. Ctrl+W expects 23 because W is the 23rd letter ('W' is 87, and 87 - 64 =
// 23).
const CodeCase CodeCases[] = {
    {"KeyQ", 0x14, Plain, Ch('q')},
    {"KeyQ", 0x14, Shift, Ch('Q')},
    {"Digit1", 0x1E, Shift, Ch('!')},
    {"Equal", 0x2E, Shift, Ch('+')},
    {"BracketLeft", 0x2F, Plain, Ch('[')},
    {"Quote", 0x34, Plain, Ch('\'')},
    {"Slash", 0x38, Plain, Ch('/')},
    {"Comma", 0x36, Plain, Ch(',')},
    {"Space", 0x2C, Plain, Ch(' ')},
    {"Escape", 0x29, Plain, Ch(27)},
    {"Enter", 0x28, Plain, Ch(13)},
    {"Backslash", 0x31, Plain, Ch('\\')},
    {"IntlBackslash", 0x64, Plain, Ch('\\')},
    {"ArrowUp", 0x52, Plain, Sc(72)},
    {"F5", 0x3E, Plain, Sc(63)},
    {"Numpad7", 0x5F, NumLock, Ch('7')},
    {"Numpad7", 0x5F, Plain, Ch('7')},  // Num Lock off types as on
    {"Numpad7", 0x5F, Shift, Sc(71)},
    {"Numpad2", 0x5A, Plain, Ch('2')},
    {"NumpadAdd", 0x57, Plain, Ch('+')},
    {"NumpadMultiply", 0x55, Plain, Ch('*')},
    {"NumpadDivide", 0x54, Plain, Ch('/')},
    {"NumpadSubtract", 0x56, Plain, Ch('-')},
    {"NumpadEnter", 0x58, Plain, Ch(13)},
    {"KeyW", 0x1A, Ctrl, Ch(23)},
};

TEST(PhysicalKeys, BrowserNamesReachTheWindowsPositions) {
  for (const CodeCase& c : CodeCases) {
    EXPECT_EQ(UsageOfCode(c.Code), std::optional<std::uint16_t>(c.Usage)) << c.Code;
    // Both sides are compared as text, so a failure prints readable keys.
    EXPECT_EQ(Describe(Typed(c.Code, c.Held)), Describe(c.Expected)) << c.Code;
  }
}

TEST(PhysicalKeys, NamesOfNoPcKeyGiveNothing) {
  // Names match by exact case: "keyq" gives nothing though "KeyQ" types 'q'.
  for (const std::string_view code : {"", "ShiftLeft", "ControlRight", "AltLeft", "MetaLeft",
                                      "CapsLock", "NumLock", "ContextMenu", "F13", "keyq"}) {
    EXPECT_EQ(Describe(Typed(code, Plain)), "nothing") << code;
  }
}

TEST(PhysicalKeys, CtrlBreakIsPauseOrScrollLockWithCtrl) {
  for (const std::string_view code : {"Pause", "ScrollLock"}) {
    const auto usage = UsageOfCode(code);
    // Stops the test here on an unknown name, since the lines below dereference the usage.
    ASSERT_TRUE(usage) << code;
    EXPECT_TRUE(IsCtrlBreakUsage(*usage, Ctrl)) << code;
    EXPECT_FALSE(IsCtrlBreakUsage(*usage, Plain)) << code;
    EXPECT_EQ(Describe(TranslateUsage(*usage, Plain)), "nothing") << code;
  }
  // Ctrl alone is not enough; the position must match too.
  EXPECT_FALSE(IsCtrlBreakUsage(*UsageOfCode("KeyC"), Ctrl));
}

}  // namespace
