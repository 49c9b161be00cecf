/*
 * Turns the option's text into an InputDelay: exactly "auto", or digits with MaxInputDelayMs as
 * limit.
 */
#include "online/input_delay.h"

#include "recording/number.h"

std::optional<InputDelay> ParseInputDelay(std::string_view text) {
  if (text == "auto") return InputDelay{0, true};
  std::int64_t ms = 0;
  if (!ParseDigitsInto(text, MaxInputDelayMs, ms)) return std::nullopt;
  return InputDelay{ms, false};
}
