#pragma once
// The time of day packed as hours, minutes, seconds and hundredths, one byte each.
#include <cstdint>

std::uint32_t PackedTimeOfDay();
