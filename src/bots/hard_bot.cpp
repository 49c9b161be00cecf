#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "bots/levels.h"
#include "bots/territory.h"
#include "game/direction.h"

namespace {

constexpr int Lookahead = 16;  // pixels a weighed move is followed for
constexpr int ThinkEvery = 8;  // pixels of a row or column between weighings
// Pixels (the longer of the two distances) within which another head makes it weigh its moves
// at every tick: close by, a turn of the other's changes everything before the next row.
constexpr int NearHead = 40;
// Pixels counted of a space a move leads into: a smaller count is a part of a space that split.
constexpr int ChamberCap = 2500;
// Scores count areas of 4 x 4 pixels.
constexpr int StraightBonus = 4;  // an equal turn is not worth a key
// A way that ends short must turn soon, maybe while another key holds its own up: each pixel
// it lacks costs eight areas.
constexpr long ShortRunCost = 8;
constexpr int CorneredCost = 100;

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

// Whether free (x, y) belongs to the space the latest count went through: it or a pixel beside
// it was reached. A count that stopped at its cap has still reached what lies near its start.
bool Joined(const Position& position, int x, int y) {
  if (!position.Free(x, y)) return false;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (WasReached(x + dx, y + dy)) return true;
    }
  }
  return false;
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
      if (other.Group == 0 && Joined(position, me.X + otherStep.Dx, me.Y + otherStep.Dy)) {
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

// Where the other living heads' spaces start; `unseen` is set when a head's pixels lead to no
// open cell, so the cells cannot tell where it may go.
std::vector<Seed> OthersSeeds(const Position& position, const CellBoard& cells, int player,
                              bool& unseen, int ahead = 0) {
  std::vector<Seed> seeds;
  unseen = false;
  for (int i = 1; i <= position.Players; ++i) {
    const Worm& worm = position.Worms[i];
    if (i == player || !worm.Alive) continue;
    const std::size_t before = seeds.size();
    const int run = FreeRun(position, worm.X, worm.Y, worm.Heading, ahead);
    const Step step = StepOf(worm.Heading);
    AddSeeds(position, cells, i, worm.X + run * step.Dx, worm.Y + run * step.Dy, seeds);
    unseen = unseen || seeds.size() == before;
  }
  return seeds;
}

bool AnotherAlive(const Position& position, int player) {
  for (int i = 1; i <= position.Players; ++i) {
    if (i != player && position.Worms[i].Alive) return true;
  }
  return false;
}

// What a move leaves it: the cells it reaches first less those the others do, in areas of
// 4 x 4 pixels.
long TerritoryScore(const Claim& claim, const Distances& theirs) {
  const int others = theirs.Reached() - claim.Contested - claim.Tied;
  const int quarters = CellBoard::CellSize * CellBoard::CellSize / 16;
  return (static_cast<long>(claim.Mine) - others) * quarters;
}

// Against heads that can still reach its space: the move that leaves it the most cells that it
// reaches first.
char Contest(const Position& position, int player, const CellBoard& cells,
             std::array<Move, 7>& moves) {
  const Worm& me = position.Worms[player];
  const int bestSpace = BestSpace(moves);
  bool unseen = false;
  // The others go on straight as far as this move is followed, so neither starts ahead.
  static Distances theirs;
  theirs.From(cells, OthersSeeds(position, cells, player, unseen, Lookahead));
  // Safety first: a way clear for the whole lookahead beats any shorter one, and a way that must
  // turn again at once is a trap when another's key holds the turn up.
  int needed = 1;
  for (const Move& move : moves) {
    if (!IntoSmallerPart(move, bestSpace)) needed = std::max(needed, std::min(move.Run, 2));
    if (!IntoSmallerPart(move, bestSpace) && move.Run == Lookahead) needed = Lookahead;
  }
  const auto open = [&](const Move& move) {
    return move.Run >= needed && !IntoSmallerPart(move, bestSpace);
  };
  // One way left: no need to weigh it.
  if (std::count_if(moves.begin(), moves.end(), open) == 1) {
    return std::find_if(moves.begin(), moves.end(), open)->Heading;
  }
  Move* best = nullptr;
  std::vector<Seed> seeds;
  // Its space is where it can go on from the way's end: the way itself is trail by then.
  Position after = position;
  for (Move& move : moves) {
    if (!open(move)) continue;
    const Step step = StepOf(move.Heading);
    after.RunX = me.X;
    after.RunY = me.Y;
    after.RunDx = step.Dx;
    after.RunDy = step.Dy;
    after.RunLength = move.Run - 1;
    seeds.clear();
    AddSeeds(after, cells, player, me.X + move.Run * step.Dx, me.Y + move.Run * step.Dy, seeds);
    // A way that ends short of the lookahead must turn soon: worth less, by what it lacks.
    move.Score = TerritoryScore(ClaimCells(cells, seeds, theirs), theirs) -
                 ShortRunCost * (Lookahead - move.Run) + (move.Eighths == 0 ? StraightBonus : 0);
    if (best == nullptr || move.Score > best->Score) best = &move;
  }
  return best != nullptr ? best->Heading : '\0';
}

// Cells reachable from each group's first pixel, when more than one group is too large for the
// pixel count to tell apart; 0 for the others.
std::array<int, 8> LargeSpaceCells(const Position& position, int player,
                                   const std::array<Move, 7>& moves) {
  std::array<int, 8> reached{};
  std::array<bool, 8> capped{};
  for (const Move& move : moves)
    capped[move.Group] = capped[move.Group] || move.Space == ChamberCap;
  if (std::count(capped.begin(), capped.end(), true) < 2) return reached;
  const Worm& me = position.Worms[player];
  const CellBoard cells(*position.Board);
  for (const Move& move : moves) {
    if (move.Space != ChamberCap || reached[move.Group] != 0) continue;
    const Step step = StepOf(move.Heading);
    std::vector<Seed> seeds;
    AddSeeds(position, cells, player, me.X + step.Dx, me.Y + step.Dy, seeds);
    static Distances spread;
    reached[move.Group] = spread.From(cells, seeds) + 1;
  }
  return reached;
}

// Alone in its space: along whatever is there, so the space fills without cuts, into the larger
// part wherever it splits.
char Fill(const Position& position, int player, const std::array<Move, 7>& moves) {
  const Worm& me = position.Worms[player];
  const int bestSpace = BestSpace(moves);
  const std::array<int, 8> large = LargeSpaceCells(position, player, moves);
  const int mostCells = *std::max_element(large.begin(), large.end());
  const Move* best = nullptr;
  int bestScore = INT_MIN;
  for (const Move& move : moves) {
    if (move.Space == 0 || IntoSmallerPart(move, bestSpace)) continue;
    if (large[move.Group] < mostCells) continue;
    const Step step = StepOf(move.Heading);
    const bool cornered = FreeRun(position, me.X, me.Y, move.Heading, 2) < 2;
    const int score = BlockedAround(position, me.X + step.Dx, me.Y + step.Dy) * 8 -
                      std::abs(move.Eighths) - (cornered ? CorneredCost : 0);
    if (score > bestScore) {
      bestScore = score;
      best = &move;
    }
  }
  return best != nullptr ? best->Heading : '\0';
}

// Whether another living head is within `within` pixels, across or up and down.
bool Near(const Position& position, int player, int within) {
  const Worm& me = position.Worms[player];
  for (int i = 1; i <= position.Players; ++i) {
    const Worm& other = position.Worms[i];
    if (i == player || !other.Alive) continue;
    if (std::max(std::abs(other.X - me.X), std::abs(other.Y - me.Y)) <= within) return true;
  }
  return false;
}

}  // namespace

char HardHeading(const Position& position, int player, std::uint32_t /*seed*/) {
  const Worm& me = position.Worms[player];
  std::array<Move, 7> moves = MovesOf(position, player);
  if (!AnotherAlive(position, player)) {
    MeasureSpaces(position, player, moves);
    const char chosen = Fill(position, player, moves);
    return chosen != '\0' ? chosen : me.Heading;
  }
  const CellBoard cells(*position.Board);
  bool unseen = false;
  const std::vector<Seed> theirs = OthersSeeds(position, cells, player, unseen);
  std::vector<Seed> mine;
  AddSeeds(position, cells, player, me.X, me.Y, mine);
  // Not knowing where another head may go, the bot plays as if it could come.
  const bool contact = unseen || SpacesMeet(cells, mine, theirs);
  const bool thinkPoint =
      me.X % ThinkEvery == 0 || me.Y % ThinkEvery == 0 || Near(position, player, NearHead);
  const bool danger = SafeRun(position, player, me.X, me.Y, me.Heading, Lookahead) < Lookahead;
  if (contact && !thinkPoint && !danger) return me.Heading;
  MeasureSpaces(position, player, moves);
  const char chosen =
      contact ? Contest(position, player, cells, moves) : Fill(position, player, moves);
  return chosen != '\0' ? chosen : me.Heading;
}
