#pragma once
// A player's keys: eight headings laid out like a numeric keypad, and the colour keys.

// Acts on LastKey for player 1..3. The colour keys act in every call, whatever the player.
void HandleKey(int player);

// The key that turns player 1..3 to a heading ('1'..'9' as on a numeric keypad, not '5'), as
// the game reads it (letters upper case); 0 for no such heading.
char SteeringKey(int player, char heading);
// The key that raises (change +1) or lowers (-1) player 1..3's colour.
char ColourKey(int player, int change);

// What a key (as the game reads it, letters upper case) does in play, whoever's block it is
// in: the heading it turns to (0: none), the colour change it makes (+1, -1; 0: none).
char HeadingOfKey(char key);
int ColourChangeOfKey(char key);
