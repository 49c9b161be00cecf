#pragma once
// When a key a player types now is read: what every computer player, inside or outside the
// program, checks before it types, so it never piles keys up.
#include <optional>

// How many ticks from now the game reads a key player 1..3 types now: 0 with nothing waiting,
// 1 behind one other player's key; nullopt when a key of its own waits or more keys do.
std::optional<int> TicksUntilRead(int player);
