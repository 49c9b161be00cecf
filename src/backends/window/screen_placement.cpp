#include "backends/window/screen_placement.h"

#include <algorithm>

int WholeScale(int areaWidth, int areaHeight, int screenWidth, int screenHeight) {
  return std::max(1, std::min(areaWidth / screenWidth, areaHeight / screenHeight));
}

Placement PlaceScreen(int areaWidth, int areaHeight, int screenWidth, int screenHeight) {
  const int scale = WholeScale(areaWidth, areaHeight, screenWidth, screenHeight);
  Placement placed;
  placed.Width = screenWidth * scale;
  placed.Height = screenHeight * scale;
  placed.X = (areaWidth - placed.Width) / 2;
  placed.Y = (areaHeight - placed.Height) / 2;
  return placed;
}
