#pragma once
// The time of day packed as hours, minutes, seconds and hundredths, one byte each, from the
// high byte down, so the value grows through the day.
#include <chrono>
#include <cstdint>

// The local time of day at `at`, packed.
std::uint32_t PackTimeOfDay(std::chrono::system_clock::time_point at);
// The local time of day now, packed.
std::uint32_t PackedTimeOfDay();
