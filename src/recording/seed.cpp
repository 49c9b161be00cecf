/*
 * Reads a seed, leaving `seed` unchanged on failure; 4294967296 is refused.
 */
#include "recording/seed.h"

#include "recording/number.h"

bool ParseSeed(std::string_view text, std::uint32_t& seed) {
  return ParseDigitsInto(text, MaxSeed, seed);
}
