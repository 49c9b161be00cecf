#pragma once
// One step of a worm's head, with the screen itself as the record of every trail.

// Moves player 1..3 one pixel, kills it on the edge or on any painted pixel, paints the pixel.
void MovePlayer(int player);
