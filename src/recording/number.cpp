/*
 * Accepts digits only, and checks the range twice: from_chars fails beyond 64 bits, and the last
 * comparison applies the caller's `max`.
 */
#include "recording/number.h"

#include <algorithm>
#include <charconv>

bool ParseDigits(std::string_view text, std::uint64_t max, std::uint64_t& value) {
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  auto [stop, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && stop == text.data() + text.size() && value <= max;
}
