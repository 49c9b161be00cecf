#pragma once
// A player's keys: eight headings laid out like a numeric keypad, and the colour keys.

// Acts on LastKey for player 1..3. The colour keys act in every call, whatever the player.
void HandleKey(int player);
