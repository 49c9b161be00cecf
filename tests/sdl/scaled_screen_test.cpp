// The window's picture: the screen through the palette, scaled by a whole factor and centred on
// black, cut evenly when the window is smaller than the screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "services/palette.h"
#include "services/sdl/window_view.h"

namespace {

// Neighbouring indexes differ by 1 across and 3 down (mod 16), so a picture shifted by one pixel
// either way compares wrong.
FrameBuffer Pattern(int width, int height) {
  FrameBuffer screen;
  screen.Width = width;
  screen.Height = height;
  screen.Background = 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      screen.Pixels.push_back(static_cast<std::uint8_t>((x + 3 * y) % 16));
  }
  return screen;
}

// Alpha is forced to FF, to match whole ARGB8888 pixels, black included.
std::uint32_t Argb(std::uint8_t index, std::uint8_t background) {
  const Rgb rgb = ShownColour(index, background);
  return 0xFF000000u | rgb.Red << 16 | rgb.Green << 8 | rgb.Blue;
}

}  // namespace

TEST(ScaledScreen, EveryWindowPixelShowsItsScreenPixelOrBlack) {
  struct Case {
    int SurfaceWidth, SurfaceHeight;
    int Scale, Left, Top;  // where screen pixel (0, 0) lands
  };
  const FrameBuffer screen = Pattern(64, 48);
  // In 200x150 the factor is 3: 64x48 becomes 192x144, leaving margins of 4 and 3. In 60x40 the
  // negative offsets mean 2 columns and 4 rows are cut from each side.
  for (const Case c :
       {Case{64, 48, 1, 0, 0}, {200, 150, 3, 4, 3}, {131, 200, 2, 1, 52}, {60, 40, 1, -2, -4}}) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, c.SurfaceWidth, c.SurfaceHeight, 32,
                                                          SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    std::vector<std::uint32_t> rows;
    ASSERT_TRUE(DrawScaledScreen(screen, surface, rows));
    int wrong = 0;
    for (int y = 0; y < surface->h; ++y) {
      // The pitch counts bytes and may include padding, so the row is found before the cast to
      // pixels.
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
      for (int x = 0; x < surface->w; ++x) {
        // The sign is tested before dividing because division truncates towards zero: with Left 4
        // and Scale 3, x = 3 would give column 0 instead of the margin.
        const int sx = (x - c.Left) >= 0 ? (x - c.Left) / c.Scale : -1;
        const int sy = (y - c.Top) >= 0 ? (y - c.Top) / c.Scale : -1;
        const bool onScreen = sx >= 0 && sy >= 0 && sx < screen.Width && sy < screen.Height;
        const std::uint32_t expected =
            onScreen ? Argb(screen.At(sx, sy), screen.Background) : 0xFF000000u;
        if (row[x] != expected) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0) << c.SurfaceWidth << "x" << c.SurfaceHeight;
    SDL_FreeSurface(surface);
  }
}

// The size equals the screen's, which the test above draws at 32 bits, so only the pixel format
// can cause the refusal.
TEST(ScaledScreen, RefusesSurfacesOfAnotherDepth) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 16, SDL_PIXELFORMAT_RGB565);
  std::vector<std::uint32_t> rows;
  EXPECT_FALSE(DrawScaledScreen(Pattern(64, 48), surface, rows));
  SDL_FreeSurface(surface);
}
