/*
 * Builds the bots' view of a game from its state and frame buffer, then measures the space round a
 * point as straight runs, blocked neighbours or a flood fill. These measures ask Position::Free
 * about a pixel, so a supposed head or run blocks them like paint. WasReached reads marks left by
 * ReachablePixels, so ask it before the next count replaces them.
 */
#include "bots/position.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/direction.h"

Position PositionOf(const GameState& state, const FrameBuffer& board) {
  Position position;
  // Only a pointer is kept: the board must outlive the position, and later painting shows through,
  // while the heads are copies.
  position.Board = &board;
  position.Players = state.PlayerCount;
  for (int i = 1; i <= MaxPlayers; ++i) {
    position.Worms[i] = {state.X[i], state.Y[i], state.Direction[i],
                         i <= state.PlayerCount && state.Alive[i] == 1};
  }
  return position;
}

char Turned(char heading, int eighths) {
  const auto at = std::find(Clockwise.begin(), Clockwise.end(), heading);
  const int index = static_cast<int>(at - Clockwise.begin());
  // The remainder of a negative sum is negative, so 8 is added and the remainder taken again: '8'
  // (index 0) turned by -1 gives index 7, '7'.
  return Clockwise[static_cast<std::size_t>(((index + eighths) % 8 + 8) % 8)];
}

int FreeRun(const Position& position, int x, int y, char heading, int limit) {
  const Step step = StepOf(heading);
  int run = 0;
  while (run < limit && position.Free(x + (run + 1) * step.Dx, y + (run + 1) * step.Dy)) ++run;
  return run;
}

namespace {

constexpr int NearSteps = 3;  // within these, another head may turn anywhere

// How many steps `other`, going straight, takes to (x, y); 0 when it never gets there.
int StepsStraightTo(const Worm& other, int x, int y) {
  const Step step = StepOf(other.Heading);
  const int dx = x - other.X;
  const int dy = y - other.Y;
  int along = 0;
  if (step.Dx != 0) {
    // With Dx 1 and Dy -1, a head at (10, 10) reaches (13, 7) with along 3, as dy is 3 * -1; (13,
    // 8) is off its line.
    if (dx % step.Dx != 0) return 0;
    along = dx / step.Dx;
    if (dy != along * step.Dy) return 0;
  } else {
    if (step.Dy == 0 || dx != 0 || dy % step.Dy != 0) return 0;
    along = dy / step.Dy;
  }
  return along > 0 ? along : 0;
}

// Whether worm `other` (player number `who`) may stand on (x, y) by the time `me` gets there in
// `steps`: before, or in the same tick when it moves first (a lower number).
bool Threatens(const Worm& other, int who, int player, int x, int y, int steps) {
  const auto first = [&](int theirs) {
    return theirs < steps || (theirs == steps && who < player);
  };
  if (steps <= NearSteps) {
    // A diagonal step covers both axes, so the larger distance is the fewest steps possible;
    // trails in the way are ignored.
    const int anyWay = std::max(std::abs(x - other.X), std::abs(y - other.Y));
    if (first(anyWay)) return true;
  }
  const int straight = StepsStraightTo(other, x, y);
  return straight > 0 && first(straight);
}

}  // namespace

int SafeRun(const Position& position, int player, int x, int y, char heading, int limit) {
  const int run = FreeRun(position, x, y, heading, limit);
  const Step step = StepOf(heading);
  for (int k = 1; k <= run; ++k) {
    for (int i = 1; i <= position.Players; ++i) {
      const Worm& other = position.Worms[i];
      if (i == player || !other.Alive) continue;
      // Pixel k is given up, so k - 1 steps remain. If a head 10 pixels ahead comes straight on,
      // both reach the middle in 5: a lower-numbered one leaves 4 steps, a higher-numbered one 5.
      if (Threatens(other, i, player, x + k * step.Dx, y + k * step.Dy, k)) return k - 1;
    }
  }
  return run;
}

int BlockedAround(const Position& position, int x, int y) {
  int blocked = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx != 0 || dy != 0) && !position.Free(x + dx, y + dy)) ++blocked;
    }
  }
  return blocked;
}

namespace {

// Marks of the latest count: a new count needs only a new stamp, not a cleared board.
std::vector<std::uint32_t> marks;
std::uint32_t stamp = 0;
int markedWidth = 0;

}  // namespace

bool WasReached(int x, int y) {
  const auto index = static_cast<std::size_t>(y) * markedWidth + x;
  return x >= 0 && y >= 0 && x < markedWidth && index < marks.size() && marks[index] == stamp;
}

int ReachablePixels(const Position& position, int x, int y, int cap) {
  const int width = position.Board->Width;
  markedWidth = width;
  marks.resize(position.Board->Pixels.size());
  // The stamp moves on before the early return below, so a start that is not free leaves nothing
  // reached. When it wraps to 0, old marks could match again, so they are cleared.
  if (++stamp == 0) {
    std::fill(marks.begin(), marks.end(), 0);
    stamp = 1;
  }
  if (!position.Free(x, y)) return 0;
  static std::vector<int> queue;
  queue.assign(1, y * width + x);
  marks[static_cast<std::size_t>(queue[0])] = stamp;
  std::size_t head = 0;
  // Expanded pixels stay in the queue, so its size is the count. One pixel can add several and
  // overshoot the cap, hence the min at the end.
  while (head < queue.size() && static_cast<int>(queue.size()) < cap) {
    const int at = queue[head++];
    const int ax = at % width;
    const int ay = at / width;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int index = (ay + dy) * width + ax + dx;
        if (!position.Free(ax + dx, ay + dy)) continue;
        std::uint32_t& mark = marks[static_cast<std::size_t>(index)];
        if (mark == stamp) continue;
        mark = stamp;
        queue.push_back(index);
      }
    }
  }
  return std::min(static_cast<int>(queue.size()), cap);
}
