#include "bots/position.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/direction.h"

Position PositionOf(const GameState& state, const FrameBuffer& board) {
  Position position;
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
  return Clockwise[static_cast<std::size_t>(((index + eighths) % 8 + 8) % 8)];
}

int FreeRun(const Position& position, int x, int y, char heading, int limit) {
  const Step step = StepOf(heading);
  int run = 0;
  while (run < limit && position.Free(x + (run + 1) * step.Dx, y + (run + 1) * step.Dy)) ++run;
  return run;
}

namespace {

// Whether `other`, going straight, reaches (x, y) within `steps` steps.
bool ReachedFirst(const Worm& other, int x, int y, int steps) {
  const Step step = StepOf(other.Heading);
  const int dx = x - other.X;
  const int dy = y - other.Y;
  int along = 0;
  if (step.Dx != 0) {
    if (dx % step.Dx != 0) return false;
    along = dx / step.Dx;
    if (dy != along * step.Dy) return false;
  } else {
    if (dx != 0 || dy % step.Dy != 0) return false;
    along = dy / step.Dy;
  }
  return along >= 1 && along <= steps;
}

}  // namespace

int SafeRun(const Position& position, int player, int x, int y, char heading, int limit) {
  const int run = FreeRun(position, x, y, heading, limit);
  const Step step = StepOf(heading);
  for (int k = 1; k <= run; ++k) {
    const int px = x + k * step.Dx;
    const int py = y + k * step.Dy;
    for (int i = 1; i <= position.Players; ++i) {
      const Worm& other = position.Worms[i];
      if (i == player || !other.Alive) continue;
      if (ReachedFirst(other, px, py, k + 1)) return k - 1;
    }
  }
  return run;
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
  if (++stamp == 0) {
    std::fill(marks.begin(), marks.end(), 0);
    stamp = 1;
  }
  if (!position.Free(x, y)) return 0;
  static std::vector<int> queue;
  queue.assign(1, y * width + x);
  marks[static_cast<std::size_t>(queue[0])] = stamp;
  std::size_t head = 0;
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
