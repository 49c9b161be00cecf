/*
 * Makes a new headless backend the active one, opens graphics on it for a test, and counts pixels
 * of a colour by reading the screen back.
 */
#include "support/screen_fixture.h"

#include "services/active_backend.h"
#include "services/backend.h"
#include "services/keyboard.h"

HeadlessScreen::HeadlessScreen(int width, int height) {
  HeadlessOptions options;
  options.Width = width;
  options.Height = height;
  options.Seed = 1;
  Screen = std::make_unique<HeadlessBackend>(options);
  ResetKeyboard();
  UseBackend(Screen.get());
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  InitGraph(driver, mode, " ");
  EXPECT_EQ(GraphResult(), GrOk);
}

HeadlessScreen::~HeadlessScreen() {
  // Runs before the Screen member is destroyed, so the active backend does not point to a dead
  // object.
  UseBackend(nullptr);
}

PixelCount CountColour(int colour, int left, int top, int right, int bottom) {
  PixelCount count;
  for (int y = 0; y <= GetMaxY(); ++y) {
    for (int x = 0; x <= GetMaxX(); ++x) {
      if (GetPixel(x, y) != colour) continue;
      // All four edges belong to the inside: left 10 and right 12 cover three columns.
      const bool inside = x >= left && x <= right && y >= top && y <= bottom;
      ++(inside ? count.Inside : count.Outside);
    }
  }
  return count;
}
