#pragma once
// --input-delay, the same for every program that takes a seat: a fixed delay or "auto".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A machine's keys in play enter the game this much later than typed, so that the others have
// them in time and go back less; Automatic: half the longest round trip measured to the others
// and a margin, at most MaxAutoInputDelayMs.
struct InputDelay {
  std::int64_t Ms = 0;
  bool Automatic = false;
};

inline constexpr std::int64_t MaxInputDelayMs = 1000;
inline constexpr std::int64_t MaxAutoInputDelayMs = 150;
inline const std::string InputDelayRule =
    "a time from 0 to " + std::to_string(MaxInputDelayMs) + " milliseconds, or auto";

// `text` as a delay; nothing when it is neither.
std::optional<InputDelay> ParseInputDelay(std::string_view text);
