#pragma once
// The seed of a run as every program takes it: a recording's header, the runner's --seed and the
// page's ?seed=, all by one rule.
#include <cstdint>
#include <limits>
#include <string_view>

inline constexpr std::uint32_t MaxSeed = std::numeric_limits<std::uint32_t>::max();
inline constexpr const char* SeedRule = "a number from 0 to 4294967295";

// True when `text` is decimal digits only, no sign, of a value from 0 to MaxSeed.
bool ParseSeed(std::string_view text, std::uint32_t& seed);
