#include "services/random.h"

#include "services/active_backend.h"

namespace {
std::uint32_t Seed = 0;
}

void Randomize() {
  SeedRandom(CurrentBackend().TimeOfDaySeed());
}

void SeedRandom(std::uint32_t seed) {
  Seed = seed;
}

std::uint32_t Random(std::uint32_t n) {
  Seed = Seed * 134775813u + 1u;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Seed) * n) >> 32);
}
