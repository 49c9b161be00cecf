#pragma once
// What each level of computer player decides at a tick: the heading it wants its worm to have
// now (the present one when it goes on straight). Pure functions of the position and the game's
// seed, so every machine, and every replay of a going back, decides alike.
#include <cstdint>

#include "bots/bot_level.h"
#include "bots/position.h"

// A beginner: sees a wall only a few pixels ahead, then turns where the way looks longest, now
// and then into danger; wanders a little.
char EasyHeading(const Position& position, int player, std::uint32_t seed);
// Looks a few dozen pixels ahead, counting where the others' heads are going, and picks the way
// with the longest safe run and the most open space beyond it.
char NormalHeading(const Position& position, int player, std::uint32_t seed);
// Plays for territory while the others can still reach it (the free space split by who reaches
// each cell first), never into the smaller part of a space that splits, and fills its space
// along the walls once it is alone.
char HardHeading(const Position& position, int player, std::uint32_t seed);

char ChooseHeading(BotLevel level, const Position& position, int player, std::uint32_t seed);
