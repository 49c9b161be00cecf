#pragma once
// The runner's one rule for numbers, in options and scripts alike: decimal digits only, no sign.
#include <cstdint>
#include <string_view>

// True when `text` is one or more digits whose value is at most `max`.
bool ParseDigits(std::string_view text, std::uint64_t max, std::uint64_t& value);

template <typename T>
bool ParseDigitsInto(std::string_view text, std::uint64_t max, T& value) {
  std::uint64_t parsed = 0;
  if (!ParseDigits(text, max, parsed)) return false;
  value = static_cast<T>(parsed);
  return true;
}
