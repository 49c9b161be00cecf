#include "services/random.h"

#include "services/active_backend.h"
#include "services/snapshot.h"

namespace {

std::uint32_t Seed = 0;

// seed = seed * 134775813 + 1 modulo 2^32: a multiplier of the form 4k + 1 and an odd increment
// give the full period of 2^32, so every state comes round once.
constexpr std::uint32_t Multiplier = 134775813u;
constexpr std::uint32_t Increment = 1u;

}  // namespace

void Randomize() {
  SeedRandom(CurrentBackend().TimeOfDaySeed());
}

std::uint32_t SaveRandom() {
  return Seed;
}

void SeedRandom(std::uint32_t seed) {
  Seed = seed;
}

std::uint32_t Random(std::uint32_t n) {
  Seed = Seed * Multiplier + Increment;  // unsigned, so it wraps modulo 2^32
  // (seed * n) >> 32 scales the state from [0, 2^32) to [0, n), so every r < n; it reads the
  // state's high bits, as the low bits of such a generator repeat with short periods (bit k
  // with period 2^(k+1)).
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Seed) * n) >> 32);
}
