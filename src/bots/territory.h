#pragma once
// The free space of a board in cells, split between the heads by who reaches each cell first
// (a Voronoi split by 8-way steps): what a hard bot plays for. Cells keep the split cheap enough
// to weigh several moves within a tick.
#include <cstdint>
#include <vector>

#include "bots/position.h"

class CellBoard {
 public:
  static constexpr int CellSize = 8;  // pixels a side, at most 8

  explicit CellBoard(const FrameBuffer& board);
  int Columns() const { return Width; }
  int Rows() const { return Height; }
  // A cell holding any painted pixel, or any of the edge, is closed.
  bool Closed(int cell) const { return Blocked[static_cast<std::size_t>(cell)] != 0; }
  int CellOf(int x, int y) const { return (y / CellSize) * Width + x / CellSize; }

 private:
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Blocked;
};

struct Territory {
  PerPlayer<int> Cells{};  // open cells each player reaches first
  bool Contact = false;    // some player's cells border another's: they can still meet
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

// `untilContact`: stops once two spaces meet, when only Contact is wanted.
Territory SplitTerritory(const CellBoard& cells, const std::vector<Seed>& seeds,
                         bool untilContact = false);
