#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "bots/levels.h"
#include "bots/territory.h"
#include "game/direction.h"

namespace {

constexpr int Lookahead = 2 * CellBoard::CellSize;  // pixels a weighed move is followed for
constexpr int ThinkEvery = CellBoard::CellSize;     // pixels of a row or column between weighings
// Pixels counted of a space a move leads into: a smaller count is a part of a space that split.
constexpr int ChamberCap = 4000;
constexpr int StraightBonus = 1;  // cells: an equal turn is not worth a key

struct Move {
  char Heading = 0;
  int Eighths = 0;
  int Run = 0;    // safe pixels straight on
  int Space = 0;  // free pixels reachable beyond its first step, up to ChamberCap
  int Group = 0;  // moves with the same group lead into one space
  long Score = LONG_MIN;
};

// The moves a worm has: any heading but back, the present one first, then the small turns.
std::array<Move, 7> MovesOf(const Position& position, int player) {
  const Worm& me = position.Worms[player];
  std::array<Move, 7> moves{};
  const std::array<int, 7> order = {0, 1, -1, 2, -2, 3, -3};
  for (std::size_t i = 0; i < moves.size(); ++i) {
    Move& move = moves[i];
    move.Eighths = order[i];
    move.Heading = Turned(me.Heading, move.Eighths);
    move.Run = SafeRun(position, player, me.X, me.Y, move.Heading, Lookahead);
  }
  return moves;
}

// The space each move's first pixel leads into; moves whose first pixels are joined share one
// count, so most ticks count once.
void MeasureSpaces(const Position& position, int player, std::array<Move, 7>& moves) {
  const Worm& me = position.Worms[player];
  int groups = 0;
  for (Move& move : moves) {
    const Step step = StepOf(move.Heading);
    const int x = me.X + step.Dx;
    const int y = me.Y + step.Dy;
    if (!position.Free(x, y) || move.Group != 0) continue;
    move.Group = ++groups;
    move.Space = ReachablePixels(position, x, y, ChamberCap);
    for (Move& other : moves) {
      const Step otherStep = StepOf(other.Heading);
      if (other.Group == 0 && WasReached(me.X + otherStep.Dx, me.Y + otherStep.Dy)) {
        other.Group = move.Group;
        other.Space = move.Space;
      }
    }
  }
}

// A move's space is judged against the best: going into the smaller part of a split loses.
bool IntoSmallerPart(const Move& move, int bestSpace) {
  return move.Space < bestSpace && move.Space < ChamberCap;
}

int BestSpace(const std::array<Move, 7>& moves) {
  int best = 0;
  for (const Move& move : moves) best = std::max(best, move.Space);
  return best;
}

// Cells each head stands in, the others' followed straight on for as far as `me` is.
PerPlayer<int> HeadCells(const Position& position, const CellBoard& cells) {
  PerPlayer<int> heads{};
  for (int i = 0; i <= MaxPlayers; ++i) heads[i] = -1;
  for (int i = 1; i <= position.Players; ++i) {
    const Worm& worm = position.Worms[i];
    if (!worm.Alive) continue;
    const int run = FreeRun(position, worm.X, worm.Y, worm.Heading, Lookahead);
    const Step step = StepOf(worm.Heading);
    heads[i] = cells.CellOf(worm.X + run * step.Dx, worm.Y + run * step.Dy);
  }
  return heads;
}

long TerritoryScore(const Territory& territory, int player) {
  int others = 0;
  for (int i = 1; i <= MaxPlayers; ++i) {
    if (i != player) others = std::max(others, territory.Cells[i]);
  }
  return static_cast<long>(territory.Cells[player]) - others;
}

// Against heads that can still reach its space: the move that leaves it the most cells that it
// reaches first.
char Contest(const Position& position, int player, const CellBoard& cells,
             std::array<Move, 7>& moves) {
  const Worm& me = position.Worms[player];
  const int bestSpace = BestSpace(moves);
  PerPlayer<int> heads = HeadCells(position, cells);
  Move* best = nullptr;
  for (Move& move : moves) {
    if (move.Run == 0 || IntoSmallerPart(move, bestSpace)) continue;
    const Step step = StepOf(move.Heading);
    heads[player] = cells.CellOf(me.X + move.Run * step.Dx, me.Y + move.Run * step.Dy);
    // A way that ends short of the lookahead must turn soon: worth less, by what it lacks.
    move.Score = TerritoryScore(SplitTerritory(cells, heads), player) * 4 - (Lookahead - move.Run) +
                 (move.Eighths == 0 ? StraightBonus * 4 : 0);
    if (best == nullptr || move.Score > best->Score) best = &move;
  }
  return best != nullptr ? best->Heading : '\0';
}

// Blocked pixels around a move's first pixel: the more, the closer it keeps to what is there.
int Hug(const Position& position, int x, int y) {
  int blocked = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx != 0 || dy != 0) && !position.Free(x + dx, y + dy)) ++blocked;
    }
  }
  return blocked;
}

// Cells reachable from each group's first pixel, when more than one group is too large for the
// pixel count to tell apart; 0 for the others.
std::array<int, 8> LargeSpaceCells(const Position& position, int player, const CellBoard& cells,
                                   const std::array<Move, 7>& moves) {
  std::array<int, 8> reached{};
  int large = 0;
  for (const Move& move : moves) large += move.Space == ChamberCap && reached[move.Group] == 0;
  if (large < 2) return reached;
  const Worm& me = position.Worms[player];
  for (const Move& move : moves) {
    if (move.Space != ChamberCap || reached[move.Group] != 0) continue;
    const Step step = StepOf(move.Heading);
    PerPlayer<int> heads{-1, -1, -1, -1};
    heads[player] = cells.CellOf(me.X + step.Dx, me.Y + step.Dy);
    reached[move.Group] = SplitTerritory(cells, heads).Cells[player] + 1;
  }
  return reached;
}

// Alone in its space: along whatever is there, so the space fills without cuts, into the larger
// part wherever it splits.
char Fill(const Position& position, int player, const CellBoard& cells,
          const std::array<Move, 7>& moves) {
  const Worm& me = position.Worms[player];
  const int bestSpace = BestSpace(moves);
  const std::array<int, 8> large = LargeSpaceCells(position, player, cells, moves);
  const int mostCells = *std::max_element(large.begin(), large.end());
  const Move* best = nullptr;
  int bestScore = INT_MIN;
  for (const Move& move : moves) {
    if (move.Space == 0 || IntoSmallerPart(move, bestSpace)) continue;
    if (large[move.Group] < mostCells) continue;
    const Step step = StepOf(move.Heading);
    const int score = Hug(position, me.X + step.Dx, me.Y + step.Dy) * 8 - std::abs(move.Eighths);
    if (score > bestScore) {
      bestScore = score;
      best = &move;
    }
  }
  return best != nullptr ? best->Heading : '\0';
}

}  // namespace

char HardHeading(const Position& position, int player, std::uint32_t /*seed*/) {
  const Worm& me = position.Worms[player];
  const CellBoard cells(*position.Board);
  PerPlayer<int> heads{};
  for (int i = 0; i <= MaxPlayers; ++i) {
    heads[i] = i >= 1 && i <= position.Players && position.Worms[i].Alive
                   ? cells.CellOf(position.Worms[i].X, position.Worms[i].Y)
                   : -1;
  }
  const bool contact = SplitTerritory(cells, heads).Contact;
  const bool thinkPoint = me.X % ThinkEvery == 0 || me.Y % ThinkEvery == 0;
  const bool danger = SafeRun(position, player, me.X, me.Y, me.Heading, Lookahead) < Lookahead;
  if (contact && !thinkPoint && !danger) return me.Heading;
  std::array<Move, 7> moves = MovesOf(position, player);
  MeasureSpaces(position, player, moves);
  const char chosen =
      contact ? Contest(position, player, cells, moves) : Fill(position, player, cells, moves);
  return chosen != '\0' ? chosen : me.Heading;
}
