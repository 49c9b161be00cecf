#pragma once
// The parts of the screen a frame changed, so a backend redraws only those: a game changes a
// few pixels a frame.
#include <vector>

#include "services/backend.h"

struct ChangedArea {
  int First = 0;  // screen rows First .. End-1
  int End = 0;
  int Left = 0;  // screen columns Left .. Right-1
  int Right = 0;
};

// The parts of the screen that differ between two frames of the same size and background: runs
// of changed rows a few rows apart joined into one, each with the columns its changes span.
std::vector<ChangedArea> ChangedAreas(const FrameBuffer& before, const FrameBuffer& after);

// True when `after` can be drawn over `before` area by area: same size, same background colour.
bool SameLayout(const FrameBuffer& before, const FrameBuffer& after);
