/*
 * Mixes the four inputs through seed_seq, whose algorithm the standard fixes, into one start for
 * the engine.
 */
#include "bots/dice.h"

#include <array>

Dice::Dice(std::uint32_t seed, int player, int x, int y) {
  std::seed_seq mixed{seed, static_cast<std::uint32_t>(player), static_cast<std::uint32_t>(x),
                      static_cast<std::uint32_t>(y)};
  std::array<std::uint32_t, 1> start{};
  mixed.generate(start.begin(), start.end());
  Engine.seed(start[0]);
}
