#pragma once
// The end of a game: who is left, and the result in the middle of the field until Enter.
#include <cstdint>

// The LastKey that ends the game loop: Esc, or a confirmed result.
inline constexpr std::uint8_t EscapeKey = 27;
// The key that leaves a result.
inline constexpr std::uint8_t EnterKey = 13;

// Shows the result once the game is over (at most one worm left, or the single player out).
void CheckGameEnd();
// Draws ResultText (prefixed in a game of several players), waits for Enter, ends the game.
void ShowResult();
