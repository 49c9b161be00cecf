#pragma once
// A game key as a keyboard types it, for every other way of typing one (pads, own keys, touch).
#include <cstdint>

#include "services/backend.h"

// Letters as typed without Shift: the game reads either case alike.
constexpr PcKey TypedKey(char c) {
  const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return PcKey::Character(static_cast<std::uint8_t>(lower));
}
