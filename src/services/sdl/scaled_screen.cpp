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

// Any layout of 2, 3 or 4 bytes a pixel (15, 16, 24 or 32 bits): the palette is mapped into it.
// A display of 8 bits a pixel has a colour map of its own that SDL does not fill.
bool Drawable(const SDL_Surface* surface) {
  return surface->format->BytesPerPixel >= 2 && surface->format->BytesPerPixel <= 4;
}

// A pixel value from SDL_MapRGB in the surface's own byte order, as SDL itself stores it.
void StorePixel(std::uint8_t* to, Uint32 value, int bytesPerPixel) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  if (SDL_BYTEORDER == SDL_BIG_ENDIAN) bytes += sizeof(value) - bytesPerPixel;
  std::memcpy(to, bytes, static_cast<std::size_t>(bytesPerPixel));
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
  const Placement placed = PlaceScreen(surface->w, surface->h, screen.Width, screen.Height);
  const int scale = placed.Width / screen.Width;
  const int bytesPerPixel = surface->format->BytesPerPixel;
  const std::size_t runBytes = static_cast<std::size_t>(scale) * bytesPerPixel;
  // Each colour's run of `scale` pixels, so a row is built a screen pixel at a time.
  Runs.resize(16 * runBytes);
  for (int index = 0; index < 16; ++index) {
    const Rgb rgb = ShownColour(static_cast<std::uint8_t>(index), screen.Background);
    const Uint32 shade = SDL_MapRGB(surface->format, rgb.Red, rgb.Green, rgb.Blue);
    for (int i = 0; i < scale; ++i) {
      StorePixel(Runs.data() + index * runBytes + i * bytesPerPixel, shade, bytesPerPixel);
    }
  }
  // The part of the scaled screen inside the surface (all of it unless the window is smaller).
  const int left = std::max(placed.X, 0);
  const int right = std::min(placed.X + placed.Width, surface->w);
  const std::size_t visibleBytes = static_cast<std::size_t>(right - left) * bytesPerPixel;
  Row.resize(static_cast<std::size_t>(placed.Width) * bytesPerPixel);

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
          std::memcpy(Row.data() + x * runBytes, Runs.data() + (screen.At(x, row) & 15) * runBytes,
                      runBytes);
        }
        builtRow = row;
      }
      std::memcpy(pixels + static_cast<std::size_t>(y) * surface->pitch + left * bytesPerPixel,
                  Row.data() + static_cast<std::size_t>(left - placed.X) * bytesPerPixel,
                  visibleBytes);
    }
    if (bottom > top) DrawnRects.push_back({left, top, right - left, bottom - top});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}
