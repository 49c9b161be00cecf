#pragma once
// The pseudo-random generator: a 32-bit linear congruential generator, seeded once.
#include <cstdint>

// Seeds from the time of day (hours, minutes, seconds, hundredths).
void Randomize();
void SeedRandom(std::uint32_t seed);
// 0 <= r < n, from the generator's next state; 0 when n is 0.
std::uint32_t Random(std::uint32_t n);
