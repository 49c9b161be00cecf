#include "bots/territory.h"

#include <algorithm>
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
        std::memcpy(&any, row + from, sizeof any);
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

Territory SplitTerritory(const CellBoard& cells, const PerPlayer<int>& heads) {
  constexpr std::uint8_t Nobody = 0;
  constexpr std::uint8_t Tied = MaxPlayers + 1;
  const int columns = cells.Columns();
  const std::size_t count = static_cast<std::size_t>(columns) * cells.Rows();
  static std::vector<std::int32_t> distance;
  static std::vector<std::uint8_t> owner;
  static std::vector<int> queue;
  distance.assign(count, -1);
  owner.assign(count, Nobody);
  queue.clear();
  for (int i = 1; i <= MaxPlayers; ++i) {
    const int cell = heads[i];
    if (cell < 0) continue;
    const auto at = static_cast<std::size_t>(cell);
    owner[at] = distance[at] == 0 ? Tied : static_cast<std::uint8_t>(i);
    if (distance[at] != 0) queue.push_back(cell);
    distance[at] = 0;
  }
  Territory territory;
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int at = queue[head];
    const auto from = static_cast<std::size_t>(at);
    const int ax = at % columns;
    const int ay = at / columns;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = ax + dx;
        const int ny = ay + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= columns || ny >= cells.Rows()) {
          continue;
        }
        const int next = ny * columns + nx;
        if (cells.Closed(next)) continue;
        const auto to = static_cast<std::size_t>(next);
        if (distance[to] < 0) {
          distance[to] = distance[from] + 1;
          owner[to] = owner[from];
          queue.push_back(next);
        } else if (owner[to] != owner[from]) {
          // Only two heads' spaces meeting make a tie, so any border here is a contact.
          territory.Contact = true;
          // Reached at once by two: nobody's.
          if (distance[to] == distance[from] + 1) owner[to] = Tied;
        }
      }
    }
  }
  for (std::size_t cell = 0; cell < count; ++cell) {
    if (owner[cell] != Nobody && owner[cell] != Tied && !cells.Closed(static_cast<int>(cell))) {
      ++territory.Cells[owner[cell]];
    }
  }
  return territory;
}
