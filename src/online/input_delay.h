#pragma once
// --input-delay, the same for every program that takes a seat: a fixed delay or "auto". The
// command lines read it (options/online_options.h).
#include <cstdint>

// A machine's keys in play enter the game this much later than typed, so that the others have
// them in time and go back less; Automatic: half the longest round trip measured to the others
// and a margin, at most MaxAutoInputDelayMs.
struct InputDelay {
  std::int64_t Ms = 0;
  bool Automatic = false;
};

inline constexpr std::int64_t MaxAutoInputDelayMs = 150;
