/*
 * Coarsens the board into open and closed cells and shares out the open ones by who is nearer.
 * AddSeeds walks pixels from a head to the open cells around it, and Spread carries those seeds on
 * from cell to cell for Distances::From, SpacesMeet and ClaimCells. A claim needs the others'
 * distances measured first, on the same CellBoard, because cells are known by their index there.
 * Working buffers are static and reused from call to call.
 */
#include "bots/territory.h"

#include <algorithm>
#include <array>
#include <cstring>

// Both sizes round up, so a board 20 pixels wide has 3 columns, the last covering 4 pixels.
// Blocked is sized from Width and Height, which must stay declared before it.
CellBoard::CellBoard(const FrameBuffer& board)
    : Width((board.Width + CellSize - 1) / CellSize),
      Height((board.Height + CellSize - 1) / CellSize),
      Blocked(static_cast<std::size_t>(Width) * Height, 0) {
  for (int y = 0; y < board.Height; ++y) {
    const std::uint8_t* row = board.Pixels.data() + static_cast<std::size_t>(y) * board.Width;
    std::uint8_t* cells = Blocked.data() + static_cast<std::size_t>(y / CellSize) * Width;
    for (int cx = 0; cx < Width; ++cx) {
      const int from = cx * CellSize;
      const int length = std::min(CellSize, board.Width - from);
      std::uint64_t any = 0;
      if (length == CellSize) {
        // Eight pixels are tested at once; byte order does not matter, since the only question is
        // zero or not. A larger CellSize would overrun the 8 bytes of any.
        std::memcpy(&any, row + from, CellSize);
      } else {
        for (int i = 0; i < length; ++i) any |= row[from + i];
      }
      cells[cx] |= any != 0 ? 1 : 0;
    }
  }
  // The edge kills, so the cells holding it are closed.
  for (int cx = 0; cx < Width; ++cx) {
    Blocked[static_cast<std::size_t>(cx)] = 1;
    Blocked[static_cast<std::size_t>(CellOf(cx * CellSize, board.Height - 1))] = 1;
  }
  for (int cy = 0; cy < Height; ++cy) {
    Blocked[static_cast<std::size_t>(cy) * Width] = 1;
    Blocked[static_cast<std::size_t>(CellOf(board.Width - 1, cy * CellSize))] = 1;
  }
}

void AddSeeds(const Position& position, const CellBoard& cells, int player, int x, int y,
              std::vector<Seed>& seeds) {
  constexpr int Reach = 16;
  constexpr int Side = 2 * Reach + 1;
  // Pixel steps from (x, y) over the square around it; the head's own pixel is painted.
  static std::vector<std::int16_t> steps;
  static std::vector<int> queue;
  // Cells seeded by this call: a new call needs only a new stamp, not a cleared board.
  static std::vector<std::uint32_t> seeded;
  static std::uint32_t stamp = 0;
  seeded.resize(static_cast<std::size_t>(cells.Count()));
  if (++stamp == 0) {
    std::fill(seeded.begin(), seeded.end(), 0);
    stamp = 1;
  }
  steps.assign(static_cast<std::size_t>(Side) * Side, -1);
  queue.assign(1, Reach * Side + Reach);
  steps[queue[0]] = 0;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    const int ax = at % Side;
    const int ay = at / Side;
    const int px = x + ax - Reach;
    const int py = y + ay - Reach;
    const int distance = steps[static_cast<std::size_t>(at)];
    const int cell = cells.CellOf(px, py);
    // The walk is breadth first, so the first pixel met in an open cell is the nearest one. Closed
    // cells are walked through but give no seed.
    if (distance > 0 && !cells.Closed(cell) && seeded[static_cast<std::size_t>(cell)] != stamp) {
      seeded[static_cast<std::size_t>(cell)] = stamp;
      // Pixel steps become cell steps, rounded up: 1 to 8 pixels give 1, 9 give 2.
      seeds.push_back({cell, (distance + CellBoard::CellSize - 1) / CellBoard::CellSize, player});
    }
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = ax + dx;
        const int ny = ay + dy;
        // The window bounds the walk, not the length of a way: a winding one inside it may take
        // more than 16 steps.
        if (nx < 0 || ny < 0 || nx >= Side || ny >= Side) continue;
        const auto next = static_cast<std::size_t>(ny * Side + nx);
        if (steps[next] >= 0 || !position.Free(px + dx, py + dy)) continue;
        steps[next] = static_cast<std::int16_t>(distance + 1);
        queue.push_back(static_cast<int>(next));
      }
    }
  }
}

namespace {

std::array<int, 8> NeighbourOffsets(const CellBoard& cells) {
  const int columns = cells.Columns();
  return {-columns - 1, -columns, -columns + 1, -1, 1, columns - 1, columns, columns + 1};
}

// Seeds in order of distance, so that they join a breadth-first queue as it comes to them.
const std::vector<Seed>& Sorted(const std::vector<Seed>& seeds) {
  static std::vector<Seed> sorted;
  sorted = seeds;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Seed& a, const Seed& b) { return a.Distance < b.Distance; });
  return sorted;
}

// Stay leaves a cell marked with its steps but does not queue it, so nothing spreads on from it.
enum class Entered { GoOn, Stay, Stop };

// Breadth first from `seeds` over open cells: `enter(cell, steps)` says whether the way goes on
// from a cell first reached in `steps`, stays there, or the whole spread stops. `steps` holds -1
// for cells never reached.
template <typename Enter>
void Spread(const CellBoard& cells, const std::vector<Seed>& seeds,
            std::vector<std::int32_t>& steps, Enter enter) {
  const std::array<int, 8> neighbours = NeighbourOffsets(cells);
  static std::vector<int> queue;
  steps.assign(static_cast<std::size_t>(cells.Count()), -1);
  queue.clear();
  // This refers to Sorted's one buffer, so enter must not start another Spread, which would refill
  // it.
  const std::vector<Seed>& waiting = Sorted(seeds);
  bool stopped = false;
  const auto reach = [&](int cell, int at) {
    std::int32_t& mark = steps[static_cast<std::size_t>(cell)];
    if (mark >= 0 || cells.Closed(cell)) return;
    mark = at;
    const Entered entered = enter(cell, at);
    if (entered == Entered::GoOn) queue.push_back(cell);
    stopped = stopped || entered == Entered::Stop;
  };
  std::size_t nextSeed = 0;
  std::size_t head = 0;
  while (!stopped) {
    const bool queueEmpty = head == queue.size();
    // A seed goes in once the queue's front is no nearer, which keeps the queue in order of steps:
    // with seeds at 1 and 3, the second waits until the cells at 2 are expanded. When the queue
    // runs empty, the next seed goes in whatever its distance.
    if (nextSeed < waiting.size() &&
        (queueEmpty ||
         waiting[nextSeed].Distance <= steps[static_cast<std::size_t>(queue[head])])) {
      reach(waiting[nextSeed].Cell, waiting[nextSeed].Distance);
      ++nextSeed;
      continue;
    }
    if (queueEmpty) break;
    const int cell = queue[head++];
    const int at = steps[static_cast<std::size_t>(cell)] + 1;
    // The edge's cells are closed, so an open cell's neighbours all lie on the board.
    for (const int offset : neighbours) reach(cell + offset, at);
  }
}

}  // namespace

int Distances::From(const CellBoard& cells, const std::vector<Seed>& seeds) {
  Count = 0;
  // A cell counts once however many seeds lead to it, since Spread enters it on the first arrival
  // only.
  Spread(cells, seeds, Steps, [this](int, int) {
    ++Count;
    return Entered::GoOn;
  });
  return Count;
}

bool SpacesMeet(const CellBoard& cells, const std::vector<Seed>& mine,
                const std::vector<Seed>& theirs) {
  static std::vector<std::uint8_t> target;
  target.assign(static_cast<std::size_t>(cells.Count()), 0);
  for (const Seed& seed : theirs) target[static_cast<std::size_t>(seed.Cell)] = 1;
  static std::vector<std::int32_t> steps;
  bool met = false;
  Spread(cells, mine, steps, [&met](int cell, int) {
    met = target[static_cast<std::size_t>(cell)] != 0;
    return met ? Entered::Stop : Entered::GoOn;
  });
  return met;
}

Claim ClaimCells(const CellBoard& cells, const std::vector<Seed>& mine, const Distances& theirs) {
  static std::vector<std::int32_t> steps;
  Claim claim;
  Spread(cells, mine, steps, [&](int cell, int at) {
    // When this way arrives in 3 steps, others at 2 keep the cell, at 3 they tie, at 5 it is mine
    // but contested, and at -1 it is mine alone.
    const int others = theirs.At(cell);
    if (others >= 0 && others < at) return Entered::Stay;
    if (others == at) {
      ++claim.Tied;
      return Entered::Stay;
    }
    ++claim.Mine;
    if (others >= 0) ++claim.Contested;
    return Entered::GoOn;
  });
  return claim;
}
