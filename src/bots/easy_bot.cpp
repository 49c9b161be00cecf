#include "bots/dice.h"
#include "bots/levels.h"

namespace {

constexpr int NearestSight = 2;  // pixels; the bot sees 2 to 5 ahead, drawn anew every tick
constexpr int SightSpread = 4;
constexpr int TurnSight = 32;    // how far it judges the ways it may turn to
constexpr int WanderEvery = 32;  // pixels of a row or column between chances to wander
constexpr std::uint32_t WanderChance = 6;
constexpr std::uint32_t BlunderChance = 4;  // of a turn going any way, danger or not

}  // namespace

char EasyHeading(const Position& position, int player, std::uint32_t seed) {
  const Worm& me = position.Worms[player];
  Dice dice(seed, player, me.X, me.Y);
  const int sight = NearestSight + static_cast<int>(dice.Below(SightSpread));
  if (FreeRun(position, me.X, me.Y, me.Heading, sight) < sight) {
    if (dice.OneIn(BlunderChance)) return Turned(me.Heading, static_cast<int>(dice.Below(5)) - 2);
    char best = me.Heading;
    int longest = -1;
    for (int eighths = -3; eighths <= 3; ++eighths) {
      const char heading = Turned(me.Heading, eighths);
      // Ties go by chance: a beginner does not always turn the same way.
      const int run =
          FreeRun(position, me.X, me.Y, heading, TurnSight) * 4 + static_cast<int>(dice.Below(4));
      if (run > longest) {
        longest = run;
        best = heading;
      }
    }
    return best;
  }
  const bool wanderPoint = me.X % WanderEvery == 0 || me.Y % WanderEvery == 0;
  if (wanderPoint && dice.OneIn(WanderChance)) {
    const char heading = Turned(me.Heading, dice.OneIn(2) ? 1 : -1);
    if (FreeRun(position, me.X, me.Y, heading, TurnSight) == TurnSight) return heading;
  }
  return me.Heading;
}
