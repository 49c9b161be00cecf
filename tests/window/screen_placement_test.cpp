// The screen in the window: the largest whole factor that fits, centred; the window on the
// desktop: whole, frame and all, where the desktop has room for it.
#include "backends/window/screen_placement.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(ScreenPlacement, WindowWithItsFrameWhollyOnTheDesktop) {
  struct Case {
    Placement Area;
    WindowFrame Frame;
    int Scale;  // asked for; 0: the largest that fits
    Placement Expected;
  };
  constexpr WindowFrame none{};
  constexpr WindowFrame thin{1, 1, 20, 5};  // a title bar and a border of one pixel
  const Case cases[] = {
      {{0, 0, 1280, 1024}, none, 0, {0, 32, 1280, 960}},
      // The frame needs 1282 pixels across for factor 2, so factor 1, centred frame and all.
      {{0, 0, 1280, 1024}, thin, 0, {320, 279, 640, 480}},
      {{0, 0, 1280, 1024}, thin, 2, {320, 279, 640, 480}},
      {{0, 0, 1282, 1024}, thin, 2, {1, 39, 1280, 960}},
      {{0, 0, 1920, 1080}, thin, 0, {320, 67, 1280, 960}},
      {{0, 0, 1920, 1080}, thin, 1, {640, 307, 640, 480}},
      // A panel takes the desktop's top 30 pixels: the usable area starts below it.
      {{0, 30, 1920, 1050}, thin, 0, {320, 82, 1280, 960}},
      {{100, 0, 1820, 1080}, none, 3, {370, 60, 1280, 960}},
      // Too small even for factor 1: the frame's top left corner on the area's.
      {{0, 0, 640, 480}, thin, 0, {1, 20, 640, 480}},
      {{10, 10, 600, 400}, none, 0, {10, 10, 640, 480}},
  };
  for (const Case& c : cases) {
    const Placement placed = PlaceWindow(c.Area, c.Frame, 640, 480, c.Scale);
    SCOPED_TRACE(std::to_string(c.Area.Width) + "x" + std::to_string(c.Area.Height) + "+" +
                 std::to_string(c.Area.X) + "+" + std::to_string(c.Area.Y) + " scale " +
                 std::to_string(c.Scale));
    EXPECT_EQ(placed.X, c.Expected.X);
    EXPECT_EQ(placed.Y, c.Expected.Y);
    EXPECT_EQ(placed.Width, c.Expected.Width);
    EXPECT_EQ(placed.Height, c.Expected.Height);
  }
}
