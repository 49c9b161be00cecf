#include "input/physical_keys.h"

#include <array>
#include <cstdint>
#include <string_view>

// A table keyed by physical positions gives every key the character the US layout puts there.
// That keeps each player's block of eight keys in its shape on any desktop layout, just as a PC
// with no keyboard driver loaded did.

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
  std::uint16_t Usage;    // USB usage, keyboard page
  std::string_view Code;  // the browser's name
  std::uint8_t PcScan;    // its PC scan code (set 1)
  PcKey Plain, Shift, Ctrl, Alt;
};

// clang-format off
constexpr std::array MainKeys = {
  // Esc and the digit row
  KeyRow{0x29, "Escape",         1, Ch(27),   Ch(27),   Ch(27),    Sc(1)},
  KeyRow{0x1E, "Digit1",         2, Ch('1'),  Ch('!'),  None,      Sc(120)},
  KeyRow{0x1F, "Digit2",         3, Ch('2'),  Ch('@'),  Sc(3),     Sc(121)},
  KeyRow{0x20, "Digit3",         4, Ch('3'),  Ch('#'),  None,      Sc(122)},
  KeyRow{0x21, "Digit4",         5, Ch('4'),  Ch('$'),  None,      Sc(123)},
  KeyRow{0x22, "Digit5",         6, Ch('5'),  Ch('%'),  None,      Sc(124)},
  KeyRow{0x23, "Digit6",         7, Ch('6'),  Ch('^'),  Ch(30),    Sc(125)},
  KeyRow{0x24, "Digit7",         8, Ch('7'),  Ch('&'),  None,      Sc(126)},
  KeyRow{0x25, "Digit8",         9, Ch('8'),  Ch('*'),  None,      Sc(127)},
  KeyRow{0x26, "Digit9",         10, Ch('9'),  Ch('('),  None,      Sc(128)},
  KeyRow{0x27, "Digit0",         11, Ch('0'),  Ch(')'),  None,      Sc(129)},
  KeyRow{0x2D, "Minus",          12, Ch('-'),  Ch('_'),  Ch(31),    Sc(130)},
  KeyRow{0x2E, "Equal",          13, Ch('='),  Ch('+'),  None,      Sc(131)},
  KeyRow{0x2A, "Backspace",      14, Ch(8),    Ch(8),    Ch(127),   Sc(14)},
  // Tab and the upper letter row
  KeyRow{0x2B, "Tab",            15, Ch(9),    Sc(15),   Sc(148),   Sc(165)},
  KeyRow{0x14, "KeyQ",           16, Ch('q'),  Ch('Q'),  Ch(17),    Sc(16)},
  KeyRow{0x1A, "KeyW",           17, Ch('w'),  Ch('W'),  Ch(23),    Sc(17)},
  KeyRow{0x08, "KeyE",           18, Ch('e'),  Ch('E'),  Ch(5),     Sc(18)},
  KeyRow{0x15, "KeyR",           19, Ch('r'),  Ch('R'),  Ch(18),    Sc(19)},
  KeyRow{0x17, "KeyT",           20, Ch('t'),  Ch('T'),  Ch(20),    Sc(20)},
  KeyRow{0x1C, "KeyY",           21, Ch('y'),  Ch('Y'),  Ch(25),    Sc(21)},
  KeyRow{0x18, "KeyU",           22, Ch('u'),  Ch('U'),  Ch(21),    Sc(22)},
  KeyRow{0x0C, "KeyI",           23, Ch('i'),  Ch('I'),  Ch(9),     Sc(23)},
  KeyRow{0x12, "KeyO",           24, Ch('o'),  Ch('O'),  Ch(15),    Sc(24)},
  KeyRow{0x13, "KeyP",           25, Ch('p'),  Ch('P'),  Ch(16),    Sc(25)},
  KeyRow{0x2F, "BracketLeft",    26, Ch('['),  Ch('{'),  Ch(27),    Sc(26)},
  KeyRow{0x30, "BracketRight",   27, Ch(']'),  Ch('}'),  Ch(29),    Sc(27)},
  KeyRow{0x28, "Enter",          28, Ch(13),   Ch(13),   Ch(10),    Sc(28)},
  // Middle letter row
  KeyRow{0x04, "KeyA",           30, Ch('a'),  Ch('A'),  Ch(1),     Sc(30)},
  KeyRow{0x16, "KeyS",           31, Ch('s'),  Ch('S'),  Ch(19),    Sc(31)},
  KeyRow{0x07, "KeyD",           32, Ch('d'),  Ch('D'),  Ch(4),     Sc(32)},
  KeyRow{0x09, "KeyF",           33, Ch('f'),  Ch('F'),  Ch(6),     Sc(33)},
  KeyRow{0x0A, "KeyG",           34, Ch('g'),  Ch('G'),  Ch(7),     Sc(34)},
  KeyRow{0x0B, "KeyH",           35, Ch('h'),  Ch('H'),  Ch(8),     Sc(35)},
  KeyRow{0x0D, "KeyJ",           36, Ch('j'),  Ch('J'),  Ch(10),    Sc(36)},
  KeyRow{0x0E, "KeyK",           37, Ch('k'),  Ch('K'),  Ch(11),    Sc(37)},
  KeyRow{0x0F, "KeyL",           38, Ch('l'),  Ch('L'),  Ch(12),    Sc(38)},
  KeyRow{0x33, "Semicolon",      39, Ch(';'),  Ch(':'),  None,      Sc(39)},
  KeyRow{0x34, "Quote",          40, Ch('\''), Ch('"'),  None,      Sc(40)},
  KeyRow{0x35, "Backquote",      41, Ch('`'),  Ch('~'),  None,      Sc(41)},
  // The ISO key beside Enter sits where the US backslash does and sends the same scan code;
  // browsers name both positions "Backslash".
  KeyRow{0x31, "Backslash",      43, Ch('\\'), Ch('|'),  Ch(28),    Sc(43)},
  KeyRow{0x32, "Backslash",      43, Ch('\\'), Ch('|'),  Ch(28),    Sc(43)},
  // Lower letter row; the extra ISO key left of Z types backslash under a US BIOS.
  KeyRow{0x64, "IntlBackslash",  86, Ch('\\'), Ch('|'),  None,      None},
  KeyRow{0x1D, "KeyZ",           44, Ch('z'),  Ch('Z'),  Ch(26),    Sc(44)},
  KeyRow{0x1B, "KeyX",           45, Ch('x'),  Ch('X'),  Ch(24),    Sc(45)},
  KeyRow{0x06, "KeyC",           46, Ch('c'),  Ch('C'),  Ch(3),     Sc(46)},
  KeyRow{0x19, "KeyV",           47, Ch('v'),  Ch('V'),  Ch(22),    Sc(47)},
  KeyRow{0x05, "KeyB",           48, Ch('b'),  Ch('B'),  Ch(2),     Sc(48)},
  KeyRow{0x11, "KeyN",           49, Ch('n'),  Ch('N'),  Ch(14),    Sc(49)},
  KeyRow{0x10, "KeyM",           50, Ch('m'),  Ch('M'),  Ch(13),    Sc(50)},
  KeyRow{0x36, "Comma",          51, Ch(','),  Ch('<'),  None,      Sc(51)},
  KeyRow{0x37, "Period",         52, Ch('.'),  Ch('>'),  None,      Sc(52)},
  KeyRow{0x38, "Slash",          53, Ch('/'),  Ch('?'),  None,      Sc(53)},
  KeyRow{0x2C, "Space",          57, Ch(' '),  Ch(' '),  Ch(' '),   Ch(' ')},
  // Function keys
  KeyRow{0x3A, "F1",             59, Sc(59),   Sc(84),   Sc(94),    Sc(104)},
  KeyRow{0x3B, "F2",             60, Sc(60),   Sc(85),   Sc(95),    Sc(105)},
  KeyRow{0x3C, "F3",             61, Sc(61),   Sc(86),   Sc(96),    Sc(106)},
  KeyRow{0x3D, "F4",             62, Sc(62),   Sc(87),   Sc(97),    Sc(107)},
  KeyRow{0x3E, "F5",             63, Sc(63),   Sc(88),   Sc(98),    Sc(108)},
  KeyRow{0x3F, "F6",             64, Sc(64),   Sc(89),   Sc(99),    Sc(109)},
  KeyRow{0x40, "F7",             65, Sc(65),   Sc(90),   Sc(100),   Sc(110)},
  KeyRow{0x41, "F8",             66, Sc(66),   Sc(91),   Sc(101),   Sc(111)},
  KeyRow{0x42, "F9",             67, Sc(67),   Sc(92),   Sc(102),   Sc(112)},
  KeyRow{0x43, "F10",            68, Sc(68),   Sc(93),   Sc(103),   Sc(113)},
  KeyRow{0x44, "F11",            87, Sc(133),  Sc(135),  Sc(137),   Sc(139)},
  KeyRow{0x45, "F12",            88, Sc(134),  Sc(136),  Sc(138),   Sc(140)},
  // Print Screen only types with Ctrl; alone it prints the screen, with Alt it is SysReq.
  KeyRow{0x46, "PrintScreen",    55, None,     None,     Sc(114),   None},
  // The separate cursor block; Shift leaves these keys as they are.
  KeyRow{0x49, "Insert",         82, Sc(82),   Sc(82),   Sc(146),   Sc(162)},
  KeyRow{0x4A, "Home",           71, Sc(71),   Sc(71),   Sc(119),   Sc(151)},
  KeyRow{0x4B, "PageUp",         73, Sc(73),   Sc(73),   Sc(132),   Sc(153)},
  KeyRow{0x4C, "Delete",         83, Sc(83),   Sc(83),   Sc(147),   Sc(163)},
  KeyRow{0x4D, "End",            79, Sc(79),   Sc(79),   Sc(117),   Sc(159)},
  KeyRow{0x4E, "PageDown",       81, Sc(81),   Sc(81),   Sc(118),   Sc(161)},
  KeyRow{0x52, "ArrowUp",        72, Sc(72),   Sc(72),   Sc(141),   Sc(152)},
  KeyRow{0x50, "ArrowLeft",      75, Sc(75),   Sc(75),   Sc(115),   Sc(155)},
  KeyRow{0x51, "ArrowDown",      80, Sc(80),   Sc(80),   Sc(145),   Sc(160)},
  KeyRow{0x4F, "ArrowRight",     77, Sc(77),   Sc(77),   Sc(116),   Sc(157)},
  // The keypad's keys that are no digits
  KeyRow{0x54, "NumpadDivide",   53, Ch('/'),  Ch('/'),  Sc(149),   Sc(164)},
  KeyRow{0x55, "NumpadMultiply", 55, Ch('*'),  Ch('*'),  Sc(150),   Sc(55)},
  KeyRow{0x56, "NumpadSubtract", 74, Ch('-'),  Ch('-'),  Sc(142),   Sc(74)},
  KeyRow{0x57, "NumpadAdd",      78, Ch('+'),  Ch('+'),  Sc(144),   Sc(78)},
  KeyRow{0x58, "NumpadEnter",    28, Ch(13),   Ch(13),   Ch(10),    Sc(166)},
};
// clang-format on

// A keypad key types its digit (or the point) as on a PC with Num Lock on, whatever the desktop's
// Num Lock says: read by position like the letters, so player 1 steers on a machine whose Num
// Lock is off. Shift makes it the cursor key at its place, giving its own scan code. Alt with
// these keys composes a character code on a PC, which nothing in the game needs, so they give
// nothing.
struct KeypadRow {
  std::uint16_t Usage;
  std::string_view Code;
  std::uint8_t PcScan;
  char Digit;
  PcKey Ctrl;
};

// clang-format off
constexpr std::array KeypadKeys = {
  KeypadRow{0x5F, "Numpad7",       71, '7', Sc(119)},  // Home
  KeypadRow{0x60, "Numpad8",       72, '8', Sc(141)},  // Up
  KeypadRow{0x61, "Numpad9",       73, '9', Sc(132)},  // PgUp
  KeypadRow{0x5C, "Numpad4",       75, '4', Sc(115)},  // Left
  KeypadRow{0x5D, "Numpad5",       76, '5', Sc(143)},
  KeypadRow{0x5E, "Numpad6",       77, '6', Sc(116)},  // Right
  KeypadRow{0x59, "Numpad1",       79, '1', Sc(117)},  // End
  KeypadRow{0x5A, "Numpad2",       80, '2', Sc(145)},  // Down
  KeypadRow{0x5B, "Numpad3",       81, '3', Sc(118)},  // PgDn
  KeypadRow{0x62, "Numpad0",       82, '0', Sc(146)},  // Ins
  KeypadRow{0x63, "NumpadDecimal", 83, '.', Sc(147)},  // Del
};
// clang-format on

// The two positions that are Break with Ctrl held (Pause, and ScrollLock on PC keyboards).
struct BreakRow {
  std::uint16_t Usage;
  std::string_view Code;
};

constexpr std::array BreakKeys = {
    BreakRow{0x48, "Pause"},
    BreakRow{0x47, "ScrollLock"},
};

// As the BIOS ranks them: Alt over Ctrl over Shift.
enum class Shifts { None, Shift, Ctrl, Alt };

Shifts HeldShifts(KeyModifiers modifiers) {
  if (modifiers.Alt) return Shifts::Alt;
  if (modifiers.Ctrl) return Shifts::Ctrl;
  if (modifiers.Shift) return Shifts::Shift;
  return Shifts::None;
}

bool IsLetter(const KeyRow& row) {
  return row.Plain.Char >= 'a' && row.Plain.Char <= 'z';
}

PcKey FromMainRow(const KeyRow& row, KeyModifiers modifiers) {
  const Shifts held = HeldShifts(modifiers);
  if (held == Shifts::Alt) return row.Alt;
  if (held == Shifts::Ctrl) return row.Ctrl;
  bool shifted = held == Shifts::Shift;
  // Caps Lock only reaches the letters, and Shift turns them back to lower case.
  if (IsLetter(row) && modifiers.CapsLock) shifted = !shifted;
  return shifted ? row.Shift : row.Plain;
}

PcKey FromKeypadRow(const KeypadRow& row, KeyModifiers modifiers) {
  const Shifts held = HeldShifts(modifiers);
  if (held == Shifts::Alt) return None;
  if (held == Shifts::Ctrl) return row.Ctrl;
  return held == Shifts::Shift ? Sc(row.PcScan) : Ch(row.Digit);
}

std::optional<PcKey> Given(const PcKey& key) {
  if (IsNone(key)) return std::nullopt;
  return key;
}

}  // namespace

std::optional<std::uint16_t> UsageOfCode(std::string_view code) {
  for (const KeyRow& row : MainKeys)
    if (row.Code == code) return row.Usage;
  for (const KeypadRow& row : KeypadKeys)
    if (row.Code == code) return row.Usage;
  for (const BreakRow& row : BreakKeys)
    if (row.Code == code) return row.Usage;
  return std::nullopt;
}

std::optional<PcKey> TranslateUsage(std::uint16_t usage, KeyModifiers modifiers) {
  for (const KeyRow& row : MainKeys)
    if (row.Usage == usage) return Given(FromMainRow(row, modifiers));
  for (const KeypadRow& row : KeypadKeys)
    if (row.Usage == usage) return Given(FromKeypadRow(row, modifiers));
  return std::nullopt;
}

bool IsCtrlBreakUsage(std::uint16_t usage, KeyModifiers modifiers) {
  if (!modifiers.Ctrl) return false;
  for (const BreakRow& row : BreakKeys)
    if (row.Usage == usage) return true;
  return false;
}
