#pragma once
// Physical key positions turned into the characters a PC BIOS with no layout driver queues.
// Shared by every backend that reads a keyboard: a position is named by its USB usage (SDL's scan
// codes are these numbers) or by its name in the browser's KeyboardEvent.code.
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/backend.h"  // PcKey

struct KeyModifiers {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
  bool CapsLock = false;
  bool NumLock = false;  // read by no key: the keypad types as with Num Lock on
};

// The USB usage (keyboard page) of the position the browser names so; nullopt for names of keys
// that type nothing on a PC.
std::optional<std::uint16_t> UsageOfCode(std::string_view code);

// What a press gives the game; nullopt for presses that give nothing (a modifier alone, unknown
// keys, combinations the BIOS ignores).
std::optional<PcKey> TranslateUsage(std::uint16_t usage, KeyModifiers modifiers);
// Ctrl+Pause (and Ctrl+ScrollLock, the other Break position on PC keyboards).
bool IsCtrlBreakUsage(std::uint16_t usage, KeyModifiers modifiers);
