#pragma once
// A way of typing the game's keys that the program asks at every tick of a game, beside the ways
// that type whenever a person does: a computer player. Its keys reach the program at that moment
// of the game's clock as any typed key does, and are recorded alike, so a replay needs no source.
#include <vector>

#include "services/backend.h"

class KeySource {
 public:
  virtual ~KeySource() = default;
  // At the top of a tick of a game, before the tick reads its key, with the board as it stands:
  // the keys to type now (most ticks none).
  virtual std::vector<PcKey> KeysAtTick(const FrameBuffer& screen) = 0;
};

// Asked in this order at every tick; not owned.
using KeySources = std::vector<KeySource*>;
