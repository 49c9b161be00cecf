// The screen in the window: the largest whole factor that fits, centred.
#include "backends/window/screen_placement.h"

#include <gtest/gtest.h>

TEST(ScreenPlacement, LargestWholeFactorCentredOnBlack) {
  struct Case {
    int AreaWidth, AreaHeight;
    Placement Expected;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 1024, {0, 32, 1280, 960}},    // the height leaves a band above and below
      {1920, 1080, {320, 60, 1280, 960}},  // 3 x 480 is too tall
      {2560, 1440, {320, 0, 1920, 1440}},
      {1279, 960, {319, 240, 640, 480}},  // one pixel short of 2
      {3840, 2160, {640, 120, 2560, 1920}},
      {600, 400, {-20, -40, 640, 480}},  // too small even at 1: overhangs evenly
  };
  for (const Case& c : cases) {
    const Placement placed = PlaceScreen(c.AreaWidth, c.AreaHeight, 640, 480);
    EXPECT_EQ(placed.X, c.Expected.X) << c.AreaWidth << "x" << c.AreaHeight;
    EXPECT_EQ(placed.Y, c.Expected.Y) << c.AreaWidth << "x" << c.AreaHeight;
    EXPECT_EQ(placed.Width, c.Expected.Width) << c.AreaWidth << "x" << c.AreaHeight;
    EXPECT_EQ(placed.Height, c.Expected.Height) << c.AreaWidth << "x" << c.AreaHeight;
  }
}
