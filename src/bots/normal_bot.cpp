#include "bots/levels.h"
#include "game/direction.h"

namespace {

constexpr int Sight = 40;      // pixels it looks ahead, counting the others' heads
constexpr int LookEvery = 16;  // pixels of a row or column between looks around
constexpr int Beyond = 12;     // how far along a way it judges the open space
constexpr int OpenSight = 32;
constexpr int StraightBonus = 4;  // a turn must be clearly better to be typed

int Score(const Position& position, int player, char heading, bool straight) {
  const Worm& me = position.Worms[player];
  const int run = SafeRun(position, player, me.X, me.Y, heading, Sight);
  // Nothing safe: a way another head may take first still beats a wall.
  if (run == 0) return FreeRun(position, me.X, me.Y, heading, 1) - 1;
  const Step step = StepOf(heading);
  const int along = run < Beyond ? run : Beyond;
  const int x = me.X + along * step.Dx;
  const int y = me.Y + along * step.Dy;
  int open = 0;
  for (int eighths = -1; eighths <= 1; ++eighths) {
    open += FreeRun(position, x, y, Turned(heading, eighths), OpenSight);
  }
  return run * 3 + open + (straight ? StraightBonus : 0);
}

}  // namespace

char NormalHeading(const Position& position, int player, std::uint32_t /*seed*/) {
  const Worm& me = position.Worms[player];
  const bool clear = SafeRun(position, player, me.X, me.Y, me.Heading, Sight) == Sight;
  const bool lookPoint = me.X % LookEvery == 0 || me.Y % LookEvery == 0;
  if (clear && !lookPoint) return me.Heading;
  char best = me.Heading;
  int bestScore = -2;
  for (int eighths : {0, 1, -1, 2, -2, 3, -3}) {
    const char heading = Turned(me.Heading, eighths);
    const int score = Score(position, player, heading, eighths == 0);
    if (score > bestScore) {
      bestScore = score;
      best = heading;
    }
  }
  return best;
}
