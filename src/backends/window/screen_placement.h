#pragma once
// Where the screen sits in a window: scaled by a whole factor, centred on black.

struct Placement {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The largest whole factor at which the screen fits the area; 1 when even that does not fit.
int WholeScale(int areaWidth, int areaHeight, int screenWidth, int screenHeight);

// The screen at its largest whole factor, centred in the area (overhanging it evenly when even
// factor 1 does not fit).
Placement PlaceScreen(int areaWidth, int areaHeight, int screenWidth, int screenHeight);
