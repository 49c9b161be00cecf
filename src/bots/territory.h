#pragma once
// The free space of a board in cells, and who reaches each cell first (a Voronoi split by 8-way
// steps): what a hard bot plays for. The others' distances are measured once a decision; each
// move then measures only its own way, which stops where another is as near, so a move costs
// about the cells it would win.
#include <cstdint>
#include <vector>

#include "bots/position.h"

class CellBoard {
 public:
  static constexpr int CellSize = 8;  // pixels a side, at most 8

  explicit CellBoard(const FrameBuffer& board);
  int Columns() const { return Width; }
  int Rows() const { return Height; }
  int Count() const { return Width * Height; }
  // A cell holding any painted pixel, or any of the edge, is closed.
  bool Closed(int cell) const { return Blocked[static_cast<std::size_t>(cell)] != 0; }
  int CellOf(int x, int y) const { return (y / CellSize) * Width + x / CellSize; }

 private:
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Blocked;
};

// Where a player's space starts: an open cell, reached in `Distance` cell steps.
struct Seed {
  int Cell = 0;
  int Distance = 0;
  int Player = 0;
};

// The open cells a head at (x, y) reaches through free pixels within 16 pixels: a head
// beside trails stands in closed cells, so its space starts in the open cells its pixels lead to.
void AddSeeds(const Position& position, const CellBoard& cells, int player, int x, int y,
              std::vector<Seed>& seeds);

// Cell steps from the nearest seed to each open cell; -1 where no way leads.
class Distances {
 public:
  // Measures from `seeds`; returns how many cells they reach.
  int From(const CellBoard& cells, const std::vector<Seed>& seeds);
  int At(int cell) const { return Steps[static_cast<std::size_t>(cell)]; }
  int Reached() const { return Count; }

 private:
  std::vector<std::int32_t> Steps;
  int Count = 0;
};

// Whether a way of open cells leads from `mine` to `theirs`: they can still meet. Stops as soon
// as it finds one, so it is quick while they are near.
bool SpacesMeet(const CellBoard& cells, const std::vector<Seed>& mine,
                const std::vector<Seed>& theirs);

struct Claim {
  int Mine = 0;       // cells reached before the others
  int Contested = 0;  // of those, cells the others reach too
  int Tied = 0;       // reached at once: nobody's
};

// The cells `mine` reaches before the heads `theirs` measured; ties are nobody's. A cell the
// others reach as soon is not gone through: any way on from it is theirs or tied as well.
Claim ClaimCells(const CellBoard& cells, const std::vector<Seed>& mine, const Distances& theirs);
