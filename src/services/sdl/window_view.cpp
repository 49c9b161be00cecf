#include "services/sdl/window_view.h"

#include <array>
#include <cstdint>

#include "services/palette.h"
#include "services/sdl/screen_placement.h"
#include "services/sdl/window_stats.h"

WindowView::~WindowView() {
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  if (Renderer != nullptr) SDL_DestroyRenderer(Renderer);
  if (Window != nullptr) SDL_DestroyWindow(Window);
}

bool WindowView::Open(const char* title, int screenWidth, int screenHeight) {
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
  if (Window == nullptr) return false;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // No vsync: the window thread alone would wait for it, and frames come at the display's
  // rate anyway.
  Renderer = SDL_CreateRenderer(Window, -1, 0);
  if (Renderer == nullptr) return false;
  Shown.Width = screenWidth;
  Shown.Height = screenHeight;
  Shown.Pixels.assign(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
  if (!MakeTexture()) return false;
  Redraw();
  return true;
}

bool WindowView::MakeTexture() {
  if (Texture != nullptr) SDL_DestroyTexture(Texture);
  Texture = SDL_CreateTexture(Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              Shown.Width, Shown.Height);
  return Texture != nullptr;
}

void WindowView::ShowNewest(FrameMailbox& frames) {
  if (frames.Take(Shown)) Redraw();
}

void WindowView::Redraw() {
  Upload();
  Present();
}

void WindowView::Rebuild() {
  if (MakeTexture()) Redraw();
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

void WindowView::Upload() {
  std::array<std::uint32_t, 16> shades{};
  for (std::size_t index = 0; index < shades.size(); ++index) {
    const Rgb rgb = ShownColour(static_cast<std::uint8_t>(index), Shown.Background);
    shades[index] = 0xFF000000u | rgb.Red << 16 | rgb.Green << 8 | rgb.Blue;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(Texture, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < Shown.Height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) + y * pitch);
    for (int x = 0; x < Shown.Width; ++x) row[x] = shades[Shown.At(x, y) & 15];
  }
  SDL_UnlockTexture(Texture);
}

void WindowView::Present() {
  if (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) return;  // shown again on restore
  int width = 0;
  int height = 0;
  if (SDL_GetRendererOutputSize(Renderer, &width, &height) != 0) return;
  const Placement placed = PlaceScreen(width, height, Shown.Width, Shown.Height);
  const SDL_Rect target = {placed.X, placed.Y, placed.Width, placed.Height};
  SDL_SetRenderDrawColor(Renderer, 0, 0, 0, 255);
  SDL_RenderClear(Renderer);
  SDL_RenderCopy(Renderer, Texture, nullptr, &target);
  SDL_RenderPresent(Renderer);
  CountPresent();
}
