#include "services/sdl/scaled_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "services/palette.h"
#include "services/sdl/screen_placement.h"

namespace {

// Rows this close are sent as one rectangle: fewer, slightly larger copies to the display.
constexpr int JoinedGap = 8;

bool RowsEqual(const FrameBuffer& before, const FrameBuffer& after, int row) {
  const std::size_t start = static_cast<std::size_t>(row) * after.Width;
  return std::memcmp(before.Pixels.data() + start, after.Pixels.data() + start, after.Width) == 0;
}

bool Drawable(const SDL_Surface* surface) {
  return surface->format->BytesPerPixel == 4;
}

}  // namespace

bool SameLayout(const FrameBuffer& before, const FrameBuffer& after) {
  return before.Width == after.Width && before.Height == after.Height &&
         before.Background == after.Background && before.Pixels.size() == after.Pixels.size();
}

std::vector<RowSpan> ChangedRows(const FrameBuffer& before, const FrameBuffer& after) {
  std::vector<RowSpan> changed;
  for (int row = 0; row < after.Height; ++row) {
    if (RowsEqual(before, after, row)) continue;
    if (!changed.empty() && row - changed.back().End < JoinedGap) {
      changed.back().End = row + 1;
    } else {
      changed.push_back({row, row + 1});
    }
  }
  return changed;
}

bool ScaledScreen::DrawAll(const FrameBuffer& screen, SDL_Surface* surface) {
  if (!Drawable(surface)) return false;
  const Placement placed = PlaceScreen(surface->w, surface->h, screen.Width, screen.Height);
  const int below = placed.Y + placed.Height;
  const int after = placed.X + placed.Width;
  // The border only: the screen covers the rest. Bands of no size are skipped by SDL.
  const std::array<SDL_Rect, 4> border = {
      SDL_Rect{0, 0, surface->w, placed.Y}, SDL_Rect{0, below, surface->w, surface->h - below},
      SDL_Rect{0, placed.Y, placed.X, placed.Height},
      SDL_Rect{after, placed.Y, surface->w - after, placed.Height}};
  const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
  for (const SDL_Rect& band : border) {
    if (band.w > 0 && band.h > 0) SDL_FillRect(surface, &band, black);
  }
  Paint(screen, surface, {{0, screen.Height}});
  return true;
}

bool ScaledScreen::DrawRows(const FrameBuffer& screen, SDL_Surface* surface,
                            const std::vector<RowSpan>& rows) {
  if (!Drawable(surface)) return false;
  Paint(screen, surface, rows);
  return true;
}

void ScaledScreen::Paint(const FrameBuffer& screen, SDL_Surface* surface,
                         const std::vector<RowSpan>& rows) {
  DrawnRects.clear();
  std::array<std::uint32_t, 16> shades{};
  for (std::size_t index = 0; index < shades.size(); ++index) {
    const Rgb rgb = ShownColour(static_cast<std::uint8_t>(index), screen.Background);
    shades[index] = SDL_MapRGB(surface->format, rgb.Red, rgb.Green, rgb.Blue);
  }
  const Placement placed = PlaceScreen(surface->w, surface->h, screen.Width, screen.Height);
  const int scale = placed.Width / screen.Width;
  // The part of the scaled screen inside the surface (all of it unless the window is smaller).
  const int left = std::max(placed.X, 0);
  const int right = std::min(placed.X + placed.Width, surface->w);
  const std::size_t visibleBytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  Row.resize(static_cast<std::size_t>(placed.Width));

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (const RowSpan& span : rows) {
    const int top = std::max(placed.Y + span.First * scale, 0);
    const int bottom = std::min(placed.Y + span.End * scale, surface->h);
    int builtRow = -1;
    for (int y = top; y < bottom; ++y) {
      const int row = (y - placed.Y) / scale;
      if (row != builtRow) {
        for (int x = 0; x < screen.Width; ++x) {
          std::fill_n(Row.begin() + x * scale, scale, shades[screen.At(x, row) & 15]);
        }
        builtRow = row;
      }
      std::memcpy(pixels + static_cast<std::size_t>(y) * surface->pitch + left * 4,
                  Row.data() + (left - placed.X), visibleBytes);
    }
    if (bottom > top) DrawnRects.push_back({left, top, right - left, bottom - top});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}
