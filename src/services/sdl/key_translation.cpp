#include "services/sdl/key_translation.h"

#include <array>
#include <cstdint>

// SDL scancodes name physical positions, so a table keyed by them gives every key the character
// the US layout puts there. That keeps each player's block of eight keys in its shape on any
// desktop layout, just as a PC with no keyboard driver loaded did.

namespace {

constexpr PcKey Ch(char c) {
  return PcKey::Character(static_cast<std::uint8_t>(c));
}
constexpr PcKey Sc(std::uint8_t scan) {
  return PcKey::WithScan(scan);
}
constexpr PcKey None{};  // the BIOS queues nothing for this combination

constexpr bool IsNone(const PcKey& key) {
  return !key.Extended && key.Char == 0;
}

// One physical key: what it types alone, with Shift, with Ctrl and with Alt.
struct KeyRow {
  SDL_Scancode Key;
  std::uint8_t PcScan;  // its PC scan code (set 1)
  PcKey Plain, Shift, Ctrl, Alt;
};

// clang-format off
constexpr std::array MainKeys = {
  // Esc and the digit row
  KeyRow{SDL_SCANCODE_ESCAPE,        1, Ch(27),   Ch(27),   Ch(27),    Sc(1)},
  KeyRow{SDL_SCANCODE_1,             2, Ch('1'),  Ch('!'),  None,      Sc(120)},
  KeyRow{SDL_SCANCODE_2,             3, Ch('2'),  Ch('@'),  Sc(3),     Sc(121)},
  KeyRow{SDL_SCANCODE_3,             4, Ch('3'),  Ch('#'),  None,      Sc(122)},
  KeyRow{SDL_SCANCODE_4,             5, Ch('4'),  Ch('$'),  None,      Sc(123)},
  KeyRow{SDL_SCANCODE_5,             6, Ch('5'),  Ch('%'),  None,      Sc(124)},
  KeyRow{SDL_SCANCODE_6,             7, Ch('6'),  Ch('^'),  Ch(30),    Sc(125)},
  KeyRow{SDL_SCANCODE_7,             8, Ch('7'),  Ch('&'),  None,      Sc(126)},
  KeyRow{SDL_SCANCODE_8,             9, Ch('8'),  Ch('*'),  None,      Sc(127)},
  KeyRow{SDL_SCANCODE_9,            10, Ch('9'),  Ch('('),  None,      Sc(128)},
  KeyRow{SDL_SCANCODE_0,            11, Ch('0'),  Ch(')'),  None,      Sc(129)},
  KeyRow{SDL_SCANCODE_MINUS,        12, Ch('-'),  Ch('_'),  Ch(31),    Sc(130)},
  KeyRow{SDL_SCANCODE_EQUALS,       13, Ch('='),  Ch('+'),  None,      Sc(131)},
  KeyRow{SDL_SCANCODE_BACKSPACE,    14, Ch(8),    Ch(8),    Ch(127),   Sc(14)},
  // Tab and the upper letter row
  KeyRow{SDL_SCANCODE_TAB,          15, Ch(9),    Sc(15),   Sc(148),   Sc(165)},
  KeyRow{SDL_SCANCODE_Q,            16, Ch('q'),  Ch('Q'),  Ch(17),    Sc(16)},
  KeyRow{SDL_SCANCODE_W,            17, Ch('w'),  Ch('W'),  Ch(23),    Sc(17)},
  KeyRow{SDL_SCANCODE_E,            18, Ch('e'),  Ch('E'),  Ch(5),     Sc(18)},
  KeyRow{SDL_SCANCODE_R,            19, Ch('r'),  Ch('R'),  Ch(18),    Sc(19)},
  KeyRow{SDL_SCANCODE_T,            20, Ch('t'),  Ch('T'),  Ch(20),    Sc(20)},
  KeyRow{SDL_SCANCODE_Y,            21, Ch('y'),  Ch('Y'),  Ch(25),    Sc(21)},
  KeyRow{SDL_SCANCODE_U,            22, Ch('u'),  Ch('U'),  Ch(21),    Sc(22)},
  KeyRow{SDL_SCANCODE_I,            23, Ch('i'),  Ch('I'),  Ch(9),     Sc(23)},
  KeyRow{SDL_SCANCODE_O,            24, Ch('o'),  Ch('O'),  Ch(15),    Sc(24)},
  KeyRow{SDL_SCANCODE_P,            25, Ch('p'),  Ch('P'),  Ch(16),    Sc(25)},
  KeyRow{SDL_SCANCODE_LEFTBRACKET,  26, Ch('['),  Ch('{'),  Ch(27),    Sc(26)},
  KeyRow{SDL_SCANCODE_RIGHTBRACKET, 27, Ch(']'),  Ch('}'),  Ch(29),    Sc(27)},
  KeyRow{SDL_SCANCODE_RETURN,       28, Ch(13),   Ch(13),   Ch(10),    Sc(28)},
  // Middle letter row
  KeyRow{SDL_SCANCODE_A,            30, Ch('a'),  Ch('A'),  Ch(1),     Sc(30)},
  KeyRow{SDL_SCANCODE_S,            31, Ch('s'),  Ch('S'),  Ch(19),    Sc(31)},
  KeyRow{SDL_SCANCODE_D,            32, Ch('d'),  Ch('D'),  Ch(4),     Sc(32)},
  KeyRow{SDL_SCANCODE_F,            33, Ch('f'),  Ch('F'),  Ch(6),     Sc(33)},
  KeyRow{SDL_SCANCODE_G,            34, Ch('g'),  Ch('G'),  Ch(7),     Sc(34)},
  KeyRow{SDL_SCANCODE_H,            35, Ch('h'),  Ch('H'),  Ch(8),     Sc(35)},
  KeyRow{SDL_SCANCODE_J,            36, Ch('j'),  Ch('J'),  Ch(10),    Sc(36)},
  KeyRow{SDL_SCANCODE_K,            37, Ch('k'),  Ch('K'),  Ch(11),    Sc(37)},
  KeyRow{SDL_SCANCODE_L,            38, Ch('l'),  Ch('L'),  Ch(12),    Sc(38)},
  KeyRow{SDL_SCANCODE_SEMICOLON,    39, Ch(';'),  Ch(':'),  None,      Sc(39)},
  KeyRow{SDL_SCANCODE_APOSTROPHE,   40, Ch('\''), Ch('"'),  None,      Sc(40)},
  KeyRow{SDL_SCANCODE_GRAVE,        41, Ch('`'),  Ch('~'),  None,      Sc(41)},
  // The ISO key beside Enter sits where the US backslash does and sends the same scan code.
  KeyRow{SDL_SCANCODE_BACKSLASH,    43, Ch('\\'), Ch('|'),  Ch(28),    Sc(43)},
  KeyRow{SDL_SCANCODE_NONUSHASH,    43, Ch('\\'), Ch('|'),  Ch(28),    Sc(43)},
  // Lower letter row; the extra ISO key left of Z types backslash under a US BIOS.
  KeyRow{SDL_SCANCODE_NONUSBACKSLASH, 86, Ch('\\'), Ch('|'), None,     None},
  KeyRow{SDL_SCANCODE_Z,            44, Ch('z'),  Ch('Z'),  Ch(26),    Sc(44)},
  KeyRow{SDL_SCANCODE_X,            45, Ch('x'),  Ch('X'),  Ch(24),    Sc(45)},
  KeyRow{SDL_SCANCODE_C,            46, Ch('c'),  Ch('C'),  Ch(3),     Sc(46)},
  KeyRow{SDL_SCANCODE_V,            47, Ch('v'),  Ch('V'),  Ch(22),    Sc(47)},
  KeyRow{SDL_SCANCODE_B,            48, Ch('b'),  Ch('B'),  Ch(2),     Sc(48)},
  KeyRow{SDL_SCANCODE_N,            49, Ch('n'),  Ch('N'),  Ch(14),    Sc(49)},
  KeyRow{SDL_SCANCODE_M,            50, Ch('m'),  Ch('M'),  Ch(13),    Sc(50)},
  KeyRow{SDL_SCANCODE_COMMA,        51, Ch(','),  Ch('<'),  None,      Sc(51)},
  KeyRow{SDL_SCANCODE_PERIOD,       52, Ch('.'),  Ch('>'),  None,      Sc(52)},
  KeyRow{SDL_SCANCODE_SLASH,        53, Ch('/'),  Ch('?'),  None,      Sc(53)},
  KeyRow{SDL_SCANCODE_SPACE,        57, Ch(' '),  Ch(' '),  Ch(' '),   Ch(' ')},
  // Function keys
  KeyRow{SDL_SCANCODE_F1,           59, Sc(59),   Sc(84),   Sc(94),    Sc(104)},
  KeyRow{SDL_SCANCODE_F2,           60, Sc(60),   Sc(85),   Sc(95),    Sc(105)},
  KeyRow{SDL_SCANCODE_F3,           61, Sc(61),   Sc(86),   Sc(96),    Sc(106)},
  KeyRow{SDL_SCANCODE_F4,           62, Sc(62),   Sc(87),   Sc(97),    Sc(107)},
  KeyRow{SDL_SCANCODE_F5,           63, Sc(63),   Sc(88),   Sc(98),    Sc(108)},
  KeyRow{SDL_SCANCODE_F6,           64, Sc(64),   Sc(89),   Sc(99),    Sc(109)},
  KeyRow{SDL_SCANCODE_F7,           65, Sc(65),   Sc(90),   Sc(100),   Sc(110)},
  KeyRow{SDL_SCANCODE_F8,           66, Sc(66),   Sc(91),   Sc(101),   Sc(111)},
  KeyRow{SDL_SCANCODE_F9,           67, Sc(67),   Sc(92),   Sc(102),   Sc(112)},
  KeyRow{SDL_SCANCODE_F10,          68, Sc(68),   Sc(93),   Sc(103),   Sc(113)},
  KeyRow{SDL_SCANCODE_F11,          87, Sc(133),  Sc(135),  Sc(137),   Sc(139)},
  KeyRow{SDL_SCANCODE_F12,          88, Sc(134),  Sc(136),  Sc(138),   Sc(140)},
  // Print Screen only types with Ctrl; alone it prints the screen, with Alt it is SysReq.
  KeyRow{SDL_SCANCODE_PRINTSCREEN,  55, None,     None,     Sc(114),   None},
  // The separate cursor block; Shift leaves these keys as they are.
  KeyRow{SDL_SCANCODE_INSERT,       82, Sc(82),   Sc(82),   Sc(146),   Sc(162)},
  KeyRow{SDL_SCANCODE_HOME,         71, Sc(71),   Sc(71),   Sc(119),   Sc(151)},
  KeyRow{SDL_SCANCODE_PAGEUP,       73, Sc(73),   Sc(73),   Sc(132),   Sc(153)},
  KeyRow{SDL_SCANCODE_DELETE,       83, Sc(83),   Sc(83),   Sc(147),   Sc(163)},
  KeyRow{SDL_SCANCODE_END,          79, Sc(79),   Sc(79),   Sc(117),   Sc(159)},
  KeyRow{SDL_SCANCODE_PAGEDOWN,     81, Sc(81),   Sc(81),   Sc(118),   Sc(161)},
  KeyRow{SDL_SCANCODE_UP,           72, Sc(72),   Sc(72),   Sc(141),   Sc(152)},
  KeyRow{SDL_SCANCODE_LEFT,         75, Sc(75),   Sc(75),   Sc(115),   Sc(155)},
  KeyRow{SDL_SCANCODE_DOWN,         80, Sc(80),   Sc(80),   Sc(145),   Sc(160)},
  KeyRow{SDL_SCANCODE_RIGHT,        77, Sc(77),   Sc(77),   Sc(116),   Sc(157)},
  // Keypad keys that type the same with Num Lock on or off
  KeyRow{SDL_SCANCODE_KP_DIVIDE,    53, Ch('/'),  Ch('/'),  Sc(149),   Sc(164)},
  KeyRow{SDL_SCANCODE_KP_MULTIPLY,  55, Ch('*'),  Ch('*'),  Sc(150),   Sc(55)},
  KeyRow{SDL_SCANCODE_KP_MINUS,     74, Ch('-'),  Ch('-'),  Sc(142),   Sc(74)},
  KeyRow{SDL_SCANCODE_KP_PLUS,      78, Ch('+'),  Ch('+'),  Sc(144),   Sc(78)},
  KeyRow{SDL_SCANCODE_KP_ENTER,     28, Ch(13),   Ch(13),   Ch(10),    Sc(166)},
};
// clang-format on

// A keypad key that types a digit (or the point) with Num Lock on and is a cursor key with it
// off; Shift swaps the two. As a cursor key it gives its own scan code. Alt with these keys
// composes a character code on a PC, which nothing in the game needs, so they give nothing.
struct KeypadRow {
  SDL_Scancode Key;
  std::uint8_t PcScan;
  char Digit;
  PcKey Ctrl;
};

// clang-format off
constexpr std::array KeypadKeys = {
  KeypadRow{SDL_SCANCODE_KP_7,      71, '7', Sc(119)},  // Home
  KeypadRow{SDL_SCANCODE_KP_8,      72, '8', Sc(141)},  // Up
  KeypadRow{SDL_SCANCODE_KP_9,      73, '9', Sc(132)},  // PgUp
  KeypadRow{SDL_SCANCODE_KP_4,      75, '4', Sc(115)},  // Left
  KeypadRow{SDL_SCANCODE_KP_5,      76, '5', Sc(143)},
  KeypadRow{SDL_SCANCODE_KP_6,      77, '6', Sc(116)},  // Right
  KeypadRow{SDL_SCANCODE_KP_1,      79, '1', Sc(117)},  // End
  KeypadRow{SDL_SCANCODE_KP_2,      80, '2', Sc(145)},  // Down
  KeypadRow{SDL_SCANCODE_KP_3,      81, '3', Sc(118)},  // PgDn
  KeypadRow{SDL_SCANCODE_KP_0,      82, '0', Sc(146)},  // Ins
  KeypadRow{SDL_SCANCODE_KP_PERIOD, 83, '.', Sc(147)},  // Del
};
// clang-format on

// As the BIOS ranks them: Alt over Ctrl over Shift.
enum class Shifts { None, Shift, Ctrl, Alt };

Shifts HeldShifts(Uint16 modifiers) {
  if (modifiers & KMOD_ALT) return Shifts::Alt;
  if (modifiers & KMOD_CTRL) return Shifts::Ctrl;
  if (modifiers & KMOD_SHIFT) return Shifts::Shift;
  return Shifts::None;
}

bool IsLetter(const KeyRow& row) {
  return row.Plain.Char >= 'a' && row.Plain.Char <= 'z';
}

PcKey FromMainRow(const KeyRow& row, Uint16 modifiers) {
  const Shifts held = HeldShifts(modifiers);
  if (held == Shifts::Alt) return row.Alt;
  if (held == Shifts::Ctrl) return row.Ctrl;
  bool shifted = held == Shifts::Shift;
  // Caps Lock only reaches the letters, and Shift turns them back to lower case.
  if (IsLetter(row) && (modifiers & KMOD_CAPS)) shifted = !shifted;
  return shifted ? row.Shift : row.Plain;
}

PcKey FromKeypadRow(const KeypadRow& row, Uint16 modifiers) {
  const Shifts held = HeldShifts(modifiers);
  if (held == Shifts::Alt) return None;
  if (held == Shifts::Ctrl) return row.Ctrl;
  const bool numLock = (modifiers & KMOD_NUM) != 0;
  const bool digits = numLock != (held == Shifts::Shift);
  return digits ? Ch(row.Digit) : Sc(row.PcScan);
}

std::optional<PcKey> Given(const PcKey& key) {
  if (IsNone(key)) return std::nullopt;
  return key;
}

}  // namespace

std::optional<PcKey> TranslateKey(SDL_Scancode scancode, Uint16 modifiers) {
  for (const KeyRow& row : MainKeys)
    if (row.Key == scancode) return Given(FromMainRow(row, modifiers));
  for (const KeypadRow& row : KeypadKeys)
    if (row.Key == scancode) return Given(FromKeypadRow(row, modifiers));
  return std::nullopt;
}

bool IsCtrlBreak(SDL_Scancode scancode, Uint16 modifiers) {
  const bool breakKey = scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK;
  return breakKey && (modifiers & KMOD_CTRL) != 0;
}
