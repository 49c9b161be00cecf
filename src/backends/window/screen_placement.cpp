/*
 * Fits the screen into an area in integer arithmetic: WholeScale picks the factor, and both
 * placing functions derive size and corner from it.
 */
#include "backends/window/screen_placement.h"

#include <algorithm>

int WholeScale(int areaWidth, int areaHeight, int screenWidth, int screenHeight) {
  // Both screen sizes are divisors, so neither may be 0.
  return std::max(1, std::min(areaWidth / screenWidth, areaHeight / screenHeight));
}

Placement PlaceScreen(int areaWidth, int areaHeight, int screenWidth, int screenHeight,
                      int rowsBelow) {
  const int scale = WholeScale(areaWidth, areaHeight, screenWidth, screenHeight + rowsBelow);
  Placement placed;
  placed.Width = screenWidth * scale;
  placed.Height = screenHeight * scale;
  placed.X = (areaWidth - placed.Width) / 2;
  // Not clamped, so it goes negative when the area is too small. For 320x200 with 12 rows below in
  // 640x480, the factor is 2 and Y is (480 - 424) / 2 = 28.
  placed.Y = (areaHeight - (screenHeight + rowsBelow) * scale) / 2;
  return placed;
}

Placement PlaceWindow(const Placement& area, const WindowFrame& frame, int screenWidth,
                      int screenHeight, int scale) {
  const int inner = WholeScale(area.Width - frame.Left - frame.Right,
                               area.Height - frame.Top - frame.Bottom, screenWidth, screenHeight);
  const int factor = scale > 0 ? std::min(scale, inner) : inner;
  Placement placed;
  placed.Width = screenWidth * factor;
  placed.Height = screenHeight * factor;
  const int spareWidth = area.Width - (placed.Width + frame.Left + frame.Right);
  const int spareHeight = area.Height - (placed.Height + frame.Top + frame.Bottom);
  // Clamped at 0, so a window too large for the area runs over its right and bottom edges only.
  placed.X = area.X + std::max(0, spareWidth / 2) + frame.Left;
  placed.Y = area.Y + std::max(0, spareHeight / 2) + frame.Top;
  return placed;
}
