/*
 * Hands the decision to the level's own function; a value outside the three levels keeps the
 * worm's present heading.
 */
#include "bots/levels.h"

char ChooseHeading(BotLevel level, const Position& position, int player, std::uint32_t seed) {
  switch (level) {
    case BotLevel::Easy:
      return EasyHeading(position, player, seed);
    case BotLevel::Normal:
      return NormalHeading(position, player, seed);
    case BotLevel::Hard:
      return HardHeading(position, player, seed);
  }
  return position.Worms[player].Heading;
}
