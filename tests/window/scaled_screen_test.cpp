// The window's picture: the screen through the palette, scaled by a whole factor and centred on
// black, cut evenly when the window is smaller than the screen; later frames drawn over it by
// their changed rows alone.
#include "backends/window/scaled_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "backends/shared/palette.h"

namespace {

// Colours step by 1 along a row and by 3 down a column, modulo 16, so a picture shifted by one
// pixel either way no longer matches: (5, 2) holds 11, (6, 2) holds 12 and (5, 3) holds 14. The
// row versions are not filled in.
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

// The layouts window surfaces come in: 32, 24 (both byte orders), 16 and 15 bits a pixel.
constexpr SDL_PixelFormatEnum Formats[] = {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB24,
                                           SDL_PIXELFORMAT_BGR24, SDL_PIXELFORMAT_RGB565,
                                           SDL_PIXELFORMAT_RGB555};

// The caller owns the surface and must release it with SDL_FreeSurface. The result is null if SDL
// cannot create it.
SDL_Surface* NewSurface(int width, int height, Uint32 format = SDL_PIXELFORMAT_ARGB8888) {
  return SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
}

// A pixel as 0xRRGGBB, read whatever the surface's layout.
std::uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
  const int bytes = surface->format->BytesPerPixel;
  // Rows are stepped by pitch, the length of a row in bytes, because SDL may pad a row beyond
  // width times bytes per pixel.
  const auto* at =
      static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * bytes;
  Uint32 value = 0;
  // No integer type is three bytes wide, so the value is put together byte by byte in the
  // machine's order, which is how SDL's channel masks for 24-bit formats expect it.
  if (bytes == 3) {
    value = SDL_BYTEORDER == SDL_BIG_ENDIAN ? at[0] << 16 | at[1] << 8 | at[2]
                                            : at[0] | at[1] << 8 | at[2] << 16;
  } else if (bytes == 2) {
    value = *reinterpret_cast<const Uint16*>(at);
  } else {
    value = *reinterpret_cast<const Uint32*>(at);
  }
  Uint8 red = 0, green = 0, blue = 0;
  SDL_GetRGB(value, surface->format, &red, &green, &blue);
  return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// The palette colour as the surface's format holds it: exact at 24 and 32 bits, the top bits
// of each channel at 15 and 16.
std::uint32_t Shown(std::uint8_t index, std::uint8_t background, const SDL_Surface* surface) {
  const Rgb rgb = ShownColour(index, background);
  // Mapping the colour into the format and back loses the same low bits as PixelAt's reading does,
  // so the two can be compared exactly at any depth.
  const Uint32 mapped = SDL_MapRGB(surface->format, rgb.Red, rgb.Green, rgb.Blue);
  Uint8 red = 0, green = 0, blue = 0;
  SDL_GetRGB(mapped, surface->format, &red, &green, &blue);
  return static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
}

// Walks the size of `a`, so `b` must be at least as large.
int DifferentPixels(const SDL_Surface* a, const SDL_Surface* b) {
  int different = 0;
  for (int y = 0; y < a->h; ++y) {
    for (int x = 0; x < a->w; ++x) different += PixelAt(a, x, y) != PixelAt(b, x, y);
  }
  return different;
}

// `screen` with the pixel at each (x, y) given another colour.
FrameBuffer Changed(FrameBuffer screen, const std::vector<std::pair<int, int>>& pixels) {
  for (const auto& [x, y] : pixels) {
    std::uint8_t& pixel = screen.Pixels[static_cast<std::size_t>(y) * screen.Width + x];
    // Adding 5 modulo 16 always gives a different colour index, for example 12 becomes 1. `screen`
    // is a copy, so the caller's frame stays as it was.
    pixel = static_cast<std::uint8_t>((pixel + 5) % 16);
  }
  return screen;
}

}  // namespace

TEST(ScaledScreen, EveryWindowPixelShowsItsScreenPixelOrBlackInEveryPixelFormat) {
  struct Case {
    int SurfaceWidth, SurfaceHeight;
    int Scale, Left, Top;  // where screen pixel (0, 0) lands
  };
  const FrameBuffer screen = Pattern(64, 48);
  for (const Uint32 format : Formats) {
    // The scale is the largest whole factor that fits, but at least 1, and half the remainder goes
    // to the left and top. For 200x150 the scale is 3, leaving (200 - 192) / 2 = 4 and (150 - 144)
    // / 2 = 3. For 60x40 the offsets are negative, (60 - 64) / 2 = -2 and (40 - 48) / 2 = -4, so
    // the screen is cut evenly on both sides.
    for (const Case c :
         {Case{64, 48, 1, 0, 0}, {200, 150, 3, 4, 3}, {131, 200, 2, 1, 52}, {60, 40, 1, -2, -4}}) {
      SDL_Surface* surface = NewSurface(c.SurfaceWidth, c.SurfaceHeight, format);
      ASSERT_NE(surface, nullptr);
      // A colour other than black, so that a border the painter leaves untouched counts as wrong.
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x12, 0x34, 0x56));  // before
      ScaledScreen painter;
      ASSERT_TRUE(painter.DrawAll(screen, surface));
      int wrong = 0;
      for (int y = 0; y < surface->h; ++y) {
        for (int x = 0; x < surface->w; ++x) {
          // The sign is tested before dividing because C++ rounds towards zero: at scale 3, -2 / 3
          // is 0, which would take a border pixel for screen column 0.
          const int sx = (x - c.Left) >= 0 ? (x - c.Left) / c.Scale : -1;
          const int sy = (y - c.Top) >= 0 ? (y - c.Top) / c.Scale : -1;
          const bool onScreen = sx >= 0 && sy >= 0 && sx < screen.Width && sy < screen.Height;
          const std::uint32_t expected =
              onScreen ? Shown(screen.At(sx, sy), screen.Background, surface) : 0;
          if (PixelAt(surface, x, y) != expected) ++wrong;
        }
      }
      EXPECT_EQ(wrong, 0) << SDL_GetPixelFormatName(format) << " " << c.SurfaceWidth << "x"
                          << c.SurfaceHeight;
      SDL_FreeSurface(surface);
    }
  }
}

TEST(ScaledScreen, RefusesSurfacesOfEightBits) {
  SDL_Surface* surface = NewSurface(64, 48, SDL_PIXELFORMAT_INDEX8);
  ScaledScreen painter;
  EXPECT_FALSE(painter.DrawAll(Pattern(64, 48), surface));
  // The area covers the whole screen, rows 0 to 48 and columns 0 to 64, so only the surface's
  // format can be the reason for refusal.
  EXPECT_FALSE(painter.DrawRows(Pattern(64, 48), surface, {{0, 48, 0, 64}}));
  SDL_FreeSurface(surface);
}

TEST(ScaledScreen, ChangedRowsAreFoundWithTheirColumnsAndCloseOnesJoined) {
  struct Case {
    std::vector<std::pair<int, int>> Pixels;
    // End and Right are one past the last changed row and column, so the single pixel (63, 47)
    // gives {47, 48, 63, 64}.
    std::vector<std::array<int, 4>> Spans;  // {First, End, Left, Right}
  };
  const FrameBuffer before = Pattern(64, 48);
  // A joined span takes the outermost columns of all its rows: (0, 30) and (5, 31) give columns 0
  // to 6. Seven unchanged rows between two changes still join them, while eight, as between rows
  // 10 and 19, keep them apart.
  const std::vector<Case> cases = {
      {{}, {}},
      {{{5, 0}}, {{0, 1, 5, 6}}},
      {{{63, 47}}, {{47, 48, 63, 64}}},
      {{{1, 10}, {60, 10}}, {{10, 11, 1, 61}}},
      {{{1, 10}, {2, 18}}, {{10, 19, 1, 3}}},  // seven unchanged rows between: sent as one
      {{{1, 10}, {2, 19}}, {{10, 11, 1, 2}, {19, 20, 2, 3}}},
      {{{0, 3}, {0, 30}, {5, 31}, {9, 47}}, {{3, 4, 0, 1}, {30, 32, 0, 6}, {47, 48, 9, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<std::array<int, 4>> found;
    // Changed alters pixels without stamping any row version, so the areas have to be found by
    // comparing the pixels themselves.
    for (const ChangedArea& span : ChangedAreas(before, Changed(before, c.Pixels))) {
      found.push_back({span.First, span.End, span.Left, span.Right});
    }
    EXPECT_EQ(found, c.Spans) << "first expected row " << (c.Spans.empty() ? -1 : c.Spans[0][0]);
  }
}

TEST(ScaledScreen, ChangedRowsDrawnOverTheLastFrameShowTheNewOneWhole) {
  struct Case {
    int SurfaceWidth, SurfaceHeight;
    std::vector<SDL_Rect> Drawn;  // the surface rectangles sent to the display
  };
  const FrameBuffer before = Pattern(64, 48);
  const FrameBuffer after = Changed(before, {{0, 2}, {63, 2}, {7, 30}, {8, 47}});
  const std::vector<ChangedArea> rows = ChangedAreas(before, after);
  // Each rectangle is a changed area scaled and moved by the picture's offset. At 200x150, scale 3
  // and offset (4, 3), pixel (7, 30) lands at 4 + 21 = 25 and 3 + 90 = 93, three pixels square. At
  // 60x40 the offset is (-2, -4), so row 2 falls at -2 and row 47 at 43, both outside the surface.
  for (const Case& c : {Case{200, 150, {{4, 9, 192, 3}, {25, 93, 3, 3}, {28, 144, 3, 3}}},
                        Case{60, 40, {{5, 26, 1, 1}}}}) {  // rows 2 and 47 are cut off
    SDL_Surface* updated = NewSurface(c.SurfaceWidth, c.SurfaceHeight);
    SDL_Surface* fresh = NewSurface(c.SurfaceWidth, c.SurfaceHeight);
    ScaledScreen painter;
    ScaledScreen freshPainter;
    ASSERT_TRUE(painter.DrawAll(before, updated));
    // DrawRows paints only the changed areas, so it relies on the surface still holding the frame
    // DrawAll drew there.
    ASSERT_TRUE(painter.DrawRows(after, updated, rows));
    ASSERT_TRUE(freshPainter.DrawAll(after, fresh));
    EXPECT_EQ(DifferentPixels(updated, fresh), 0) << c.SurfaceWidth << "x" << c.SurfaceHeight;

    // Drawn lists the rectangles of the latest draw alone, not those of the DrawAll before it. The
    // sizes must match before the loop indexes both lists.
    ASSERT_EQ(painter.Drawn().size(), c.Drawn.size()) << c.SurfaceWidth << "x" << c.SurfaceHeight;
    for (std::size_t i = 0; i < c.Drawn.size(); ++i) {
      const SDL_Rect& got = painter.Drawn()[i];
      const SDL_Rect& want = c.Drawn[i];
      EXPECT_TRUE(got.x == want.x && got.y == want.y && got.w == want.w && got.h == want.h)
          << "rectangle " << i << ": " << got.x << "," << got.y << " " << got.w << "x" << got.h;
    }
    SDL_FreeSurface(updated);
    SDL_FreeSurface(fresh);
  }
}
