#pragma once
// A bot's chance, drawn from the game's seed and the head's place alone: a head never stands on
// the same pixel twice in a game, so each tick has its own draw, the same on every machine and
// after every going back, and no generator carries state from tick to tick.
#include <cstdint>
#include <random>

class Dice {
 public:
  Dice(std::uint32_t seed, int player, int x, int y);
  // 0 <= r < n; the standard's distributions differ between libraries, so none is used.
  std::uint32_t Below(std::uint32_t n) { return n == 0 ? 0 : Engine() % n; }
  bool OneIn(std::uint32_t n) { return Below(n) == 0; }

 private:
  std::minstd_rand Engine;
};
