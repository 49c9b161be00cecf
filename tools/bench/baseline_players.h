#pragma once
// The two simple players the bot benchmark measures the levels against.
#include <cstdint>
#include <vector>

#include "services/key_source.h"

enum class Baseline {
  RandomMover,   // turns at random now and then, and away from a crash it would make next step
  WallFollower,  // straight on to a wall, then the first free way turning left, as along it
};

class BaselinePlayer final : public KeySource {
 public:
  BaselinePlayer(int player, Baseline kind) : Player(player), Kind(kind) {}
  std::vector<PcKey> KeysAtTick(const FrameBuffer& screen) override;

 private:
  int Player;
  Baseline Kind;
};
