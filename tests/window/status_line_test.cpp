// The room's line under the window's screen: its text as the game's own text drawing writes it
// in the 8x8 font, and its place in the window, under the screen scaled alike, the screen's
// pixels as they are without it.
#include "backends/window/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/shared/palette.h"
#include "backends/window/scaled_screen.h"
#include "services/graphics.h"
#include "support/screen_fixture.h"

namespace {

TEST(StatusLine, WritesItsTextAsTheGamesOwnTextDrawingDoes) {
  const std::vector<std::string> texts{
      "hraci 1 2 | pozvanka http://127.0.0.1:8000/?room=K7QXMA (jen pro tento pocitac)",
      "hraci 2 | Hostitel odesel: hra skoncila.",
      std::string(100, 'W'),  // cut at the right edge
      "",
  };
  for (const std::string& text : texts) {
    HeadlessScreen screen;
    ClearDevice();
    SetColor(7);
    SetTextStyle(DefaultFont, HorizDir, 1);
    SetTextJustify(LeftText, TopText);
    OutTextXY(8, 2, text);
    const FrameBuffer picture = StatusPicture(text, 640);
    ASSERT_EQ(picture.Width, 640);
    ASSERT_EQ(picture.Height, StatusRows);
    int different = 0;
    for (int y = 0; y < StatusRows; ++y) {
      for (int x = 0; x < 640; ++x) different += picture.At(x, y) != GetPixel(x, y);
    }
    EXPECT_EQ(different, 0) << text;
  }
}

std::uint32_t Rgb24(std::uint8_t index) {
  const Rgb rgb = PcPalette[index];
  return static_cast<std::uint32_t>(rgb.Red << 16 | rgb.Green << 8 | rgb.Blue);
}

std::uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
  return reinterpret_cast<const Uint32*>(row)[x] & 0xFFFFFF;
}

// A window a line taller than the screen at factor 2, and a fullscreen display with room to
// spare: the screen and the line under it, each pixel where its factor puts it, black around.
TEST(StatusLine, LiesUnderTheScreenScaledAlikeAndLeavesTheScreenAsItIs) {
  struct Case {
    int Width, Height;
    int Scale, Left, Top;
  };
  const std::vector<Case> cases{
      {1280, 984, 2, 0, 0},
      {1280, 1024, 2, 0, 20},
      {1920, 1080, 2, 320, 48},
      {640, 492, 1, 0, 0},
  };
  FrameBuffer screen;
  screen.Width = 640;
  screen.Height = 480;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) screen.Pixels.push_back(static_cast<std::uint8_t>((x ^ y) % 16));
  }
  const FrameBuffer line = StatusPicture("hraci 1 2 | hrac 2, mistnost K7QXMA", 640);
  for (const Case& c : cases) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, c.Width, c.Height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    ScaledScreen painter;
    painter.SetBelow(line);
    ASSERT_TRUE(painter.DrawAll(screen, surface));
    int wrong = 0;
    for (int y = 0; y < c.Height; ++y) {
      for (int x = 0; x < c.Width; ++x) {
        const int column = (x - c.Left) / c.Scale;
        const int row = (y - c.Top) / c.Scale;
        const bool across = x >= c.Left && column < 640;
        std::uint8_t expected = 0;
        if (across && y >= c.Top && row < 480) expected = screen.At(column, row);
        if (across && row >= 480 && row < 480 + StatusRows) expected = line.At(column, row - 480);
        wrong += PixelAt(surface, x, y) != Rgb24(expected);
      }
    }
    EXPECT_EQ(wrong, 0) << c.Width << "x" << c.Height;
    SDL_FreeSurface(surface);
  }
}

}  // namespace
