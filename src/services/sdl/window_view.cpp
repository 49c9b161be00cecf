#include "services/sdl/window_view.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "services/palette.h"
#include "services/sdl/screen_placement.h"
#include "services/sdl/window_stats.h"

WindowView::~WindowView() {
  if (Window != nullptr) SDL_DestroyWindow(Window);
}

bool WindowView::Open(const char* title, int screenWidth, int screenHeight) {
  // The screen is scaled here, into the window's own surface: no graphics library is loaded
  // for it, and a frame costs one pass over the window's pixels.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  SDL_StopTextInput();  // keys are read by their place on the keyboard, never as text
  SDL_Rect usable = {0, 0, screenWidth, screenHeight};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int scale = WholeScale(usable.w, usable.h, screenWidth, screenHeight);
  const int width = screenWidth * scale;
  const int height = screenHeight * scale;
  Window =
      SDL_CreateWindow(title, usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2,
                       width, height, SDL_WINDOW_RESIZABLE);
  if (Window == nullptr || SDL_GetWindowSurface(Window) == nullptr) return false;
  Shown.Width = screenWidth;
  Shown.Height = screenHeight;
  Shown.Pixels.assign(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
  Redraw();
  return true;
}

void WindowView::ShowNewest(FrameMailbox& frames) {
  if (frames.Take(Shown)) Redraw();
}

void WindowView::ToggleFullscreen() {
  Fullscreen = !Fullscreen;
  const bool maximized = SDL_GetWindowFlags(Window) & SDL_WINDOW_MAXIMIZED;
  if (Fullscreen) SDL_GetWindowSize(Window, &WindowedWidth, &WindowedHeight);
  SDL_SetWindowFullscreen(Window, Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Without a window manager SDL would go on believing in the fullscreen size.
  if (!Fullscreen && !maximized) SDL_SetWindowSize(Window, WindowedWidth, WindowedHeight);
  SDL_ShowCursor(Fullscreen ? SDL_DISABLE : SDL_ENABLE);
  Redraw();
}

int WindowView::RefreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(Window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

void WindowView::Redraw() {
  if (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) return;  // shown again on restore
  // Asked anew every time: a resize or fullscreen replaces the surface.
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface == nullptr || !DrawScaledScreen(Shown, surface, Scaled)) return;
  SDL_UpdateWindowSurface(Window);
  CountPresent();
}

bool DrawScaledScreen(const FrameBuffer& screen, SDL_Surface* surface,
                      std::vector<std::uint32_t>& rowBuffer) {
  if (surface->format->BytesPerPixel != 4) return false;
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
  const int top = std::max(placed.Y, 0);
  const int bottom = std::min(placed.Y + placed.Height, surface->h);

  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  rowBuffer.resize(static_cast<std::size_t>(placed.Width));
  auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
  const std::size_t visibleBytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  int builtRow = -1;
  for (int y = top; y < bottom; ++y) {
    const int row = (y - placed.Y) / scale;
    if (row != builtRow) {
      for (int x = 0; x < screen.Width; ++x) {
        std::fill_n(rowBuffer.begin() + x * scale, scale, shades[screen.At(x, row) & 15]);
      }
      builtRow = row;
    }
    std::memcpy(pixels + static_cast<std::size_t>(y) * surface->pitch + left * 4,
                rowBuffer.data() + (left - placed.X), visibleBytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}
