#include "bots/territory.h"

#include <algorithm>
#include <array>
#include <cstring>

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
  steps.assign(static_cast<std::size_t>(Side) * Side, -1);
  queue.assign(1, Reach * Side + Reach);
  steps[queue[0]] = 0;
  std::vector<std::uint8_t> seeded(static_cast<std::size_t>(cells.Columns()) * cells.Rows(), 0);
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    const int ax = at % Side;
    const int ay = at / Side;
    const int px = x + ax - Reach;
    const int py = y + ay - Reach;
    const int distance = steps[static_cast<std::size_t>(at)];
    const int cell = cells.CellOf(px, py);
    if (distance > 0 && !cells.Closed(cell) && seeded[static_cast<std::size_t>(cell)] == 0) {
      seeded[static_cast<std::size_t>(cell)] = 1;
      seeds.push_back({cell, (distance + CellBoard::CellSize - 1) / CellBoard::CellSize, player});
    }
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = ax + dx;
        const int ny = ay + dy;
        if (nx < 0 || ny < 0 || nx >= Side || ny >= Side) continue;
        const auto next = static_cast<std::size_t>(ny * Side + nx);
        if (steps[next] >= 0 || !position.Free(px + dx, py + dy)) continue;
        steps[next] = static_cast<std::int16_t>(distance + 1);
        queue.push_back(static_cast<int>(next));
      }
    }
  }
}

Territory SplitTerritory(const CellBoard& cells, const std::vector<Seed>& seeds,
                         bool untilContact) {
  constexpr std::uint8_t Nobody = 0;
  constexpr std::uint8_t Tied = MaxPlayers + 1;
  const int columns = cells.Columns();
  const int rows = cells.Rows();
  const std::array<int, 8> neighbours = {-columns - 1, -columns, -columns + 1, -1, 1,
                                         columns - 1,  columns,  columns + 1};
  const std::size_t count = static_cast<std::size_t>(columns) * rows;
  static std::vector<std::int32_t> distance;
  static std::vector<std::uint8_t> owner;
  static std::vector<int> queue;
  static std::vector<Seed> waiting;
  distance.assign(count, -1);
  owner.assign(count, Nobody);
  queue.clear();
  waiting = seeds;
  std::stable_sort(waiting.begin(), waiting.end(),
                   [](const Seed& a, const Seed& b) { return a.Distance < b.Distance; });
  Territory territory;
  const auto reach = [&territory](int cell, int at, std::uint8_t who) {
    const auto index = static_cast<std::size_t>(cell);
    if (distance[index] < 0) {
      distance[index] = at;
      owner[index] = who;
      queue.push_back(cell);
    } else if (owner[index] != who) {
      // Only two heads' spaces meeting make a tie, so any border here is a contact.
      territory.Contact = true;
      if (distance[index] == at) owner[index] = Tied;  // reached at once by two: nobody's
    }
  };
  std::size_t nextSeed = 0;
  std::size_t head = 0;
  for (;;) {
    // Seeds join the queue as it comes to their distance, so it stays in order of distance.
    const bool queueEmpty = head == queue.size();
    if (nextSeed < waiting.size() &&
        (queueEmpty ||
         waiting[nextSeed].Distance <= distance[static_cast<std::size_t>(queue[head])])) {
      const int at = waiting[nextSeed].Distance;
      for (; nextSeed < waiting.size() && waiting[nextSeed].Distance == at; ++nextSeed) {
        reach(waiting[nextSeed].Cell, at, static_cast<std::uint8_t>(waiting[nextSeed].Player));
      }
      continue;
    }
    if (queueEmpty || (untilContact && territory.Contact)) break;
    const int cell = queue[head++];
    const auto from = static_cast<std::size_t>(cell);
    const int at = distance[from] + 1;
    // The edge's cells are closed, so an open cell's neighbours all lie on the board.
    for (const int offset : neighbours) {
      const int next = cell + offset;
      if (!cells.Closed(next)) reach(next, at, owner[from]);
    }
  }
  for (const int cell : queue) {
    const std::uint8_t who = owner[static_cast<std::size_t>(cell)];
    if (who != Nobody && who != Tied) ++territory.Cells[who];
  }
  return territory;
}
