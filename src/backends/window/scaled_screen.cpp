#include "backends/window/scaled_screen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "backends/shared/changed_areas.h"
#include "backends/shared/palette.h"
#include "backends/window/screen_placement.h"

namespace {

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

Placement ScaledScreen::Placed(const FrameBuffer& screen, const SDL_Surface* surface) const {
  return PlaceScreen(surface->w, surface->h, screen.Width, screen.Height, Below.Height);
}

bool ScaledScreen::DrawAll(const FrameBuffer& screen, SDL_Surface* surface) {
  if (!Drawable(surface)) return false;
  const Placement placed = Placed(screen, surface);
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
  DrawBelow(screen, surface);
  Paint(screen, placed, placed.Width / screen.Width, surface,
        {{0, screen.Height, 0, screen.Width}});
  return true;
}

bool ScaledScreen::DrawBelow(const FrameBuffer& screen, SDL_Surface* surface) {
  if (!Drawable(surface)) return false;
  const Placement placed = Placed(screen, surface);
  const int scale = placed.Width / screen.Width;
  const Placement under{placed.X, placed.Y + placed.Height, Below.Width * scale,
                        Below.Height * scale};
  Paint(Below, under, scale, surface, {{0, Below.Height, 0, Below.Width}});
  return true;
}

bool ScaledScreen::DrawRows(const FrameBuffer& screen, SDL_Surface* surface,
                            const std::vector<ChangedArea>& rows) {
  if (!Drawable(surface)) return false;
  const Placement placed = Placed(screen, surface);
  Paint(screen, placed, placed.Width / screen.Width, surface, rows);
  return true;
}

void ScaledScreen::BuildRow(const FrameBuffer& screen, int row, const ChangedArea& span,
                            std::size_t runBytes) {
  std::uint8_t* to = Row.data() + span.Left * runBytes;
  const std::uint8_t* from = screen.Pixels.data() + static_cast<std::size_t>(row) * screen.Width;
  // Runs of 8 bytes (32-bit pixels at scale 2, the common window) copied as one word each.
  if (runBytes == sizeof(std::uint64_t)) {
    for (int x = span.Left; x < span.Right; ++x, to += runBytes) {
      std::memcpy(to, Runs.data() + (from[x] & 15) * runBytes, sizeof(std::uint64_t));
    }
    return;
  }
  for (int x = span.Left; x < span.Right; ++x, to += runBytes) {
    std::memcpy(to, Runs.data() + (from[x] & 15) * runBytes, runBytes);
  }
}

void ScaledScreen::Paint(const FrameBuffer& screen, const Placement& placed, int scale,
                         SDL_Surface* surface, const std::vector<ChangedArea>& rows) {
  DrawnRects.clear();
  if (screen.Width == 0 || screen.Height == 0) return;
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
  Row.resize(static_cast<std::size_t>(placed.Width) * bytesPerPixel);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  for (const ChangedArea& span : rows) {
    // The part of the span inside the surface (all of it unless the window is smaller).
    const int top = std::max(placed.Y + span.First * scale, 0);
    const int bottom = std::min(placed.Y + span.End * scale, surface->h);
    const int left = std::max(placed.X + span.Left * scale, 0);
    const int right = std::min(placed.X + span.Right * scale, surface->w);
    if (bottom <= top || right <= left) continue;
    const std::size_t shownBytes = static_cast<std::size_t>(right - left) * bytesPerPixel;
    const std::size_t rowOffset = static_cast<std::size_t>(left - placed.X) * bytesPerPixel;
    int builtRow = -1;
    for (int y = top; y < bottom; ++y) {
      const int row = (y - placed.Y) / scale;
      if (row != builtRow) {
        BuildRow(screen, row, span, runBytes);
        builtRow = row;
      }
      std::memcpy(pixels + static_cast<std::size_t>(y) * surface->pitch + left * bytesPerPixel,
                  Row.data() + rowOffset, shownBytes);
    }
    DrawnRects.push_back({left, top, right - left, bottom - top});
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}
