// Physical keys to the characters the game reads, as a PC BIOS with no layout driver gives them.
#include "backends/window/key_translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/pc_key_names.h"

namespace {

struct KeyCase {
  SDL_Scancode Key;
  Uint16 Modifiers;
  std::optional<PcKey> Expected;
};

constexpr Uint16 Num = KMOD_NUM;
constexpr Uint16 Shift = KMOD_LSHIFT;
constexpr Uint16 Ctrl = KMOD_LCTRL;
constexpr Uint16 Alt = KMOD_LALT;

// clang-format off
const KeyCase KeyCases[] = {
  // Letters by Shift and Caps Lock; Ctrl and Alt
  {SDL_SCANCODE_Q,            KMOD_NONE,           Ch('q')},
  {SDL_SCANCODE_Q,            Shift,               Ch('Q')},
  {SDL_SCANCODE_Q,            KMOD_RSHIFT,         Ch('Q')},
  {SDL_SCANCODE_Q,            KMOD_CAPS,           Ch('Q')},
  {SDL_SCANCODE_Q,            KMOD_CAPS | Shift,   Ch('q')},
  {SDL_SCANCODE_Q,            Num,                 Ch('q')},
  {SDL_SCANCODE_C,            Ctrl,                Ch(3)},   // an ordinary key, not a break
  {SDL_SCANCODE_C,            KMOD_RCTRL | Shift,  Ch(3)},
  {SDL_SCANCODE_Q,            Alt,                 Sc(16)},
  {SDL_SCANCODE_M,            KMOD_RALT | Ctrl,    Sc(50)},  // Alt outranks Ctrl
  // The US position whatever the desktop layout (Z is Y on a German board)
  {SDL_SCANCODE_Z,            KMOD_NONE,           Ch('z')},
  {SDL_SCANCODE_Y,            KMOD_NONE,           Ch('y')},
  // Player 1: the keypad with Num Lock on
  {SDL_SCANCODE_KP_7,         Num,                 Ch('7')},
  {SDL_SCANCODE_KP_8,         Num,                 Ch('8')},
  {SDL_SCANCODE_KP_9,         Num,                 Ch('9')},
  {SDL_SCANCODE_KP_4,         Num,                 Ch('4')},
  {SDL_SCANCODE_KP_6,         Num,                 Ch('6')},
  {SDL_SCANCODE_KP_1,         Num,                 Ch('1')},
  {SDL_SCANCODE_KP_2,         Num,                 Ch('2')},
  {SDL_SCANCODE_KP_3,         Num,                 Ch('3')},
  {SDL_SCANCODE_KP_5,         Num,                 Ch('5')},
  {SDL_SCANCODE_KP_0,         Num,                 Ch('0')},
  {SDL_SCANCODE_KP_PERIOD,    Num,                 Ch('.')},
  // ... and the same with Num Lock off, as the letters ignore Caps Lock's state in a game: so
  // player 1 steers on a machine whose Num Lock is off. Shift gives the cursor functions.
  {SDL_SCANCODE_KP_7,         KMOD_NONE,           Ch('7')},
  {SDL_SCANCODE_KP_8,         KMOD_NONE,           Ch('8')},
  {SDL_SCANCODE_KP_9,         KMOD_NONE,           Ch('9')},
  {SDL_SCANCODE_KP_4,         KMOD_NONE,           Ch('4')},
  {SDL_SCANCODE_KP_6,         KMOD_NONE,           Ch('6')},
  {SDL_SCANCODE_KP_1,         KMOD_NONE,           Ch('1')},
  {SDL_SCANCODE_KP_2,         KMOD_NONE,           Ch('2')},
  {SDL_SCANCODE_KP_3,         KMOD_NONE,           Ch('3')},
  {SDL_SCANCODE_KP_5,         KMOD_NONE,           Ch('5')},
  {SDL_SCANCODE_KP_0,         KMOD_NONE,           Ch('0')},
  {SDL_SCANCODE_KP_PERIOD,    KMOD_NONE,           Ch('.')},
  {SDL_SCANCODE_KP_8,         Num | Shift,         Sc(72)},
  {SDL_SCANCODE_KP_8,         Shift,               Sc(72)},
  {SDL_SCANCODE_KP_9,         Shift,               Sc(73)},  // "I": player 3 up
  {SDL_SCANCODE_KP_1,         Shift,               Sc(79)},  // "O": player 3 up-right
  {SDL_SCANCODE_KP_3,         Shift,               Sc(81)},
  {SDL_SCANCODE_KP_5,         Shift,               Sc(76)},
  {SDL_SCANCODE_KP_0,         Shift,               Sc(82)},
  {SDL_SCANCODE_KP_PERIOD,    Shift,               Sc(83)},
  {SDL_SCANCODE_KP_4,         Ctrl,                Sc(115)},
  {SDL_SCANCODE_KP_8,         Alt,                 std::nullopt},
  {SDL_SCANCODE_KP_4,         Num | Ctrl,          Sc(115)},
  {SDL_SCANCODE_KP_8,         Num | Alt,           std::nullopt},
  // Player 2
  {SDL_SCANCODE_W,            KMOD_NONE,           Ch('w')},
  {SDL_SCANCODE_E,            KMOD_NONE,           Ch('e')},
  {SDL_SCANCODE_A,            KMOD_NONE,           Ch('a')},
  {SDL_SCANCODE_D,            KMOD_NONE,           Ch('d')},
  {SDL_SCANCODE_X,            KMOD_NONE,           Ch('x')},
  {SDL_SCANCODE_C,            KMOD_NONE,           Ch('c')},
  // Player 3
  {SDL_SCANCODE_U,            KMOD_NONE,           Ch('u')},
  {SDL_SCANCODE_I,            KMOD_NONE,           Ch('i')},
  {SDL_SCANCODE_O,            KMOD_NONE,           Ch('o')},
  {SDL_SCANCODE_J,            KMOD_NONE,           Ch('j')},
  {SDL_SCANCODE_L,            KMOD_NONE,           Ch('l')},
  {SDL_SCANCODE_N,            KMOD_NONE,           Ch('n')},
  {SDL_SCANCODE_M,            KMOD_NONE,           Ch('m')},
  {SDL_SCANCODE_COMMA,        KMOD_NONE,           Ch(',')},
  {SDL_SCANCODE_COMMA,        KMOD_CAPS,           Ch(',')},  // Caps Lock leaves punctuation
  // Colour keys, both "+"/"-" positions, and the menu's speed keys
  {SDL_SCANCODE_EQUALS,       Shift,               Ch('+')},
  {SDL_SCANCODE_EQUALS,       KMOD_NONE,           Ch('=')},
  {SDL_SCANCODE_MINUS,        KMOD_NONE,           Ch('-')},
  {SDL_SCANCODE_MINUS,        Shift,               Ch('_')},
  {SDL_SCANCODE_KP_PLUS,      Num,                 Ch('+')},
  {SDL_SCANCODE_KP_PLUS,      KMOD_NONE,           Ch('+')},
  {SDL_SCANCODE_KP_MINUS,     Num,                 Ch('-')},
  {SDL_SCANCODE_KP_MINUS,     KMOD_NONE,           Ch('-')},
  {SDL_SCANCODE_T,            KMOD_NONE,           Ch('t')},
  {SDL_SCANCODE_R,            Shift,               Ch('R')},
  {SDL_SCANCODE_LEFTBRACKET,  KMOD_NONE,           Ch('[')},
  {SDL_SCANCODE_LEFTBRACKET,  KMOD_CAPS,           Ch('[')},
  {SDL_SCANCODE_P,            KMOD_NONE,           Ch('p')},
  {SDL_SCANCODE_KP_MULTIPLY,  KMOD_NONE,           Ch('*')},
  {SDL_SCANCODE_8,            Shift,               Ch('*')},
  {SDL_SCANCODE_KP_DIVIDE,    Num,                 Ch('/')},
  {SDL_SCANCODE_SLASH,        KMOD_NONE,           Ch('/')},
  {SDL_SCANCODE_S,            KMOD_NONE,           Ch('s')},
  // Shifted digits and punctuation as on a US keyboard
  {SDL_SCANCODE_1,            Shift,               Ch('!')},
  {SDL_SCANCODE_2,            Shift,               Ch('@')},
  {SDL_SCANCODE_APOSTROPHE,   Shift,               Ch('"')},
  {SDL_SCANCODE_GRAVE,        KMOD_NONE,           Ch('`')},
  {SDL_SCANCODE_PERIOD,       Shift,               Ch('>')},
  // Enter, Esc, Backspace, Tab and their Ctrl forms
  {SDL_SCANCODE_RETURN,       KMOD_NONE,           Ch(13)},
  {SDL_SCANCODE_KP_ENTER,     KMOD_NONE,           Ch(13)},
  {SDL_SCANCODE_RETURN,       Ctrl,                Ch(10)},
  {SDL_SCANCODE_ESCAPE,       KMOD_NONE,           Ch(27)},
  {SDL_SCANCODE_BACKSPACE,    KMOD_NONE,           Ch(8)},
  {SDL_SCANCODE_BACKSPACE,    Ctrl,                Ch(127)},
  {SDL_SCANCODE_TAB,          KMOD_NONE,           Ch(9)},
  {SDL_SCANCODE_TAB,          Shift,               Sc(15)},
  {SDL_SCANCODE_LEFTBRACKET,  Ctrl,                Ch(27)},
  {SDL_SCANCODE_BACKSLASH,    Ctrl,                Ch(28)},
  {SDL_SCANCODE_RIGHTBRACKET, Ctrl,                Ch(29)},
  {SDL_SCANCODE_2,            Ctrl,                Sc(3)},   // the NUL character
  {SDL_SCANCODE_1,            Ctrl,                std::nullopt},
  // Alt with the digit row
  {SDL_SCANCODE_1,            Alt,                 Sc(120)},
  {SDL_SCANCODE_0,            Alt,                 Sc(129)},
  {SDL_SCANCODE_EQUALS,       Alt,                 Sc(131)},
  // The cursor block and its Ctrl forms; the menu reads PgDn as "Q" and Del as "S"
  {SDL_SCANCODE_UP,           KMOD_NONE,           Sc(72)},
  {SDL_SCANCODE_LEFT,         KMOD_NONE,           Sc(75)},
  {SDL_SCANCODE_RIGHT,        KMOD_NONE,           Sc(77)},
  {SDL_SCANCODE_DOWN,         Shift | Num,         Sc(80)},
  {SDL_SCANCODE_HOME,         KMOD_NONE,           Sc(71)},
  {SDL_SCANCODE_END,          KMOD_NONE,           Sc(79)},
  {SDL_SCANCODE_PAGEUP,       KMOD_NONE,           Sc(73)},
  {SDL_SCANCODE_PAGEDOWN,     KMOD_NONE,           Sc(81)},
  {SDL_SCANCODE_INSERT,       KMOD_NONE,           Sc(82)},
  {SDL_SCANCODE_DELETE,       KMOD_NONE,           Sc(83)},
  {SDL_SCANCODE_LEFT,         Ctrl,                Sc(115)},
  {SDL_SCANCODE_RIGHT,        Ctrl,                Sc(116)},
  {SDL_SCANCODE_UP,           Ctrl,                Sc(141)},
  {SDL_SCANCODE_DOWN,         Ctrl,                Sc(145)},
  {SDL_SCANCODE_HOME,         Ctrl,                Sc(119)},
  {SDL_SCANCODE_END,          Ctrl,                Sc(117)},
  {SDL_SCANCODE_PAGEUP,       Ctrl,                Sc(132)},
  {SDL_SCANCODE_PAGEDOWN,     Ctrl,                Sc(118)},
  // Function keys
  {SDL_SCANCODE_F1,           KMOD_NONE,           Sc(59)},
  {SDL_SCANCODE_F10,          KMOD_NONE,           Sc(68)},
  {SDL_SCANCODE_F11,          KMOD_NONE,           Sc(133)},
  {SDL_SCANCODE_F12,          KMOD_NONE,           Sc(134)},
  {SDL_SCANCODE_F1,           Shift,               Sc(84)},
  {SDL_SCANCODE_F1,           Ctrl,                Sc(94)},
  {SDL_SCANCODE_F1,           Alt,                 Sc(104)},
  {SDL_SCANCODE_F12,          Alt,                 Sc(140)},
  // Presses that type nothing
  {SDL_SCANCODE_LSHIFT,       KMOD_NONE,           std::nullopt},
  {SDL_SCANCODE_RCTRL,        Ctrl,                std::nullopt},
  {SDL_SCANCODE_LALT,         Alt,                 std::nullopt},
  {SDL_SCANCODE_CAPSLOCK,     KMOD_NONE,           std::nullopt},
  {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NONE,           std::nullopt},
  {SDL_SCANCODE_LGUI,         KMOD_NONE,           std::nullopt},
  {SDL_SCANCODE_PAUSE,        Ctrl,                std::nullopt},  // a break, not a key
  {SDL_SCANCODE_UNKNOWN,      KMOD_NONE,           std::nullopt},
};
// clang-format on

TEST(KeyTranslation, KeysGiveWhatAPcBiosQueues) {
  for (const KeyCase& c : KeyCases) {
    SCOPED_TRACE(std::string(SDL_GetScancodeName(c.Key)) + " with modifiers " +
                 std::to_string(c.Modifiers));
    EXPECT_EQ(Describe(TranslateKey(c.Key, c.Modifiers)), Describe(c.Expected));
  }
}

// Every letter and digit by its place in the US rows and its scan code, so a slip in any row of
// the key table shows; the table of cases above only samples them.
TEST(KeyTranslation, EveryLetterAndDigitKeyByItsRow) {
  struct KeyboardRow {
    std::string_view Plain, Shifted;
    std::uint8_t FirstScan, FirstAltScan;
  };
  const KeyboardRow rows[] = {
      {"1234567890", "!@#$%^&*()", 2, 120},
      {"qwertyuiop", "QWERTYUIOP", 16, 16},
      {"asdfghjkl", "ASDFGHJKL", 30, 30},
      {"zxcvbnm", "ZXCVBNM", 44, 44},
  };
  for (const KeyboardRow& row : rows) {
    for (std::size_t i = 0; i < row.Plain.size(); ++i) {
      const char plain = row.Plain[i];
      const SDL_Scancode key = SDL_GetScancodeFromName(std::string(1, plain).c_str());
      SCOPED_TRACE(std::string(1, plain));
      ASSERT_NE(key, SDL_SCANCODE_UNKNOWN);
      EXPECT_EQ(Describe(TranslateKey(key, KMOD_NONE)), Describe(Ch(plain)));
      EXPECT_EQ(Describe(TranslateKey(key, Shift)), Describe(Ch(row.Shifted[i])));
      EXPECT_EQ(Describe(TranslateKey(key, Alt)), Describe(Sc(row.FirstAltScan + i)));
      if (plain >= 'a' && plain <= 'z') {
        EXPECT_EQ(Describe(TranslateKey(key, Ctrl)), Describe(Ch(plain - 'a' + 1)));
      }
    }
  }
}

// Num Lock's state never reaches the game: every keypad key under every combination of
// modifiers types with it off exactly what it types with it on.
TEST(KeyTranslation, KeypadTypesTheSameWhateverNumLockSays) {
  const SDL_Scancode keypad[] = {
      SDL_SCANCODE_KP_0,     SDL_SCANCODE_KP_1,      SDL_SCANCODE_KP_2,
      SDL_SCANCODE_KP_3,     SDL_SCANCODE_KP_4,      SDL_SCANCODE_KP_5,
      SDL_SCANCODE_KP_6,     SDL_SCANCODE_KP_7,      SDL_SCANCODE_KP_8,
      SDL_SCANCODE_KP_9,     SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_KP_PLUS,
      SDL_SCANCODE_KP_MINUS, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_KP_MULTIPLY,
      SDL_SCANCODE_KP_ENTER};
  const Uint16 held[] = {KMOD_NONE, Shift, Ctrl, Alt, KMOD_CAPS, Shift | Ctrl, Ctrl | Alt};
  for (const SDL_Scancode key : keypad) {
    for (const Uint16 modifiers : held) {
      SCOPED_TRACE(std::string(SDL_GetScancodeName(key)) + " with modifiers " +
                   std::to_string(modifiers));
      EXPECT_EQ(Describe(TranslateKey(key, modifiers)),
                Describe(TranslateKey(key, modifiers | Num)));
    }
  }
}

TEST(KeyTranslation, CtrlBreakIsCtrlWithPauseOrScrollLock) {
  struct BreakCase {
    SDL_Scancode Key;
    Uint16 Modifiers;
    bool IsBreak;
  };
  const BreakCase cases[] = {
      {SDL_SCANCODE_PAUSE, Ctrl, true},
      {SDL_SCANCODE_PAUSE, KMOD_RCTRL | Shift, true},
      {SDL_SCANCODE_SCROLLLOCK, Ctrl, true},
      {SDL_SCANCODE_PAUSE, KMOD_NONE, false},
      {SDL_SCANCODE_SCROLLLOCK, KMOD_NONE, false},
      {SDL_SCANCODE_C, Ctrl, false},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.Key));
    EXPECT_EQ(IsCtrlBreak(c.Key, c.Modifiers), c.IsBreak);
  }
}

// Print Screen alone saves the screen and types nothing; with Ctrl it stays the game's key
// (0 and scan 114, as a PC keyboard gives it), with Alt or the logo key it is not the window's.
TEST(KeyTranslation, PrintScreenAloneIsTheScreenshotKey) {
  struct ShotCase {
    SDL_Scancode Key;
    Uint16 Modifiers;
    bool Shot;
    std::string Typed;
  };
  const ShotCase cases[] = {
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NONE, true, Describe(std::nullopt)},
      {SDL_SCANCODE_PRINTSCREEN, Shift, true, Describe(std::nullopt)},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_NUM | KMOD_CAPS, true, Describe(std::nullopt)},
      {SDL_SCANCODE_PRINTSCREEN, Ctrl, false, Describe(PcKey::WithScan(114))},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_RCTRL, false, Describe(PcKey::WithScan(114))},
      {SDL_SCANCODE_PRINTSCREEN, Alt, false, Describe(std::nullopt)},
      {SDL_SCANCODE_PRINTSCREEN, KMOD_LGUI, false, Describe(std::nullopt)},
      {SDL_SCANCODE_SYSREQ, KMOD_NONE, false, Describe(std::nullopt)},
      {SDL_SCANCODE_P, KMOD_NONE, false, Describe(PcKey::Character('p'))},
  };
  for (const ShotCase& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetScancodeName(c.Key)) + " with modifiers " +
                 std::to_string(c.Modifiers));
    EXPECT_EQ(IsScreenshotKey(c.Key, c.Modifiers), c.Shot);
    if (c.Shot) continue;  // never translated: the window takes it first
    EXPECT_EQ(Describe(TranslateKey(c.Key, c.Modifiers)), c.Typed);
  }
}

}  // namespace
