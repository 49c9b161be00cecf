#include "backends/window/window_view.h"

#include <algorithm>
#include <utility>

#include "backends/window/screen_placement.h"
#include "backends/window/window_stats.h"

namespace {

// Displays of 8 bits a pixel or fewer, which SDL's window surface cannot draw in.
std::string DepthRefusal() {
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return {};
  const int bits = SDL_BITSPERPIXEL(mode.format);
  if (bits >= 15) return {};
  // SDL knows no format for a display with a colour map (8 bits a pixel on X11).
  const std::string has = bits == 0 ? "a colour map" : std::to_string(bits) + " bits a pixel";
  return "the display has " + has + "; the window needs 15 bits a pixel or more";
}

}  // namespace

WindowView::~WindowView() {
  if (Window != nullptr) SDL_DestroyWindow(Window);
}

bool WindowView::Open(const char* title, int screenWidth, int screenHeight,
                      const WindowOptions& options) {
  // The screen is scaled here, into the window's own surface: no graphics library is loaded
  // for it, and a frame costs no more than the rows that changed. Drivers with no surface of
  // their own (Wayland, KMSDRM) are given one through the graphics library instead.
  for (const char* acceleration : {"0", "1"}) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, acceleration);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    if (OpenWindow(title, screenWidth, screenHeight, options)) break;
    RefusedFor = DepthRefusal();  // asked while video still runs
    if (Window != nullptr) SDL_DestroyWindow(Window);
    Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the hint is read once, when video starts
  }
  if (Window == nullptr) return false;
  Shown.Width = screenWidth;
  Shown.Height = screenHeight;
  Shown.Pixels.assign(static_cast<std::size_t>(screenWidth) * screenHeight, 0);
  Redraw();
  return true;
}

bool WindowView::OpenWindow(const char* title, int screenWidth, int screenHeight,
                            const WindowOptions& options) {
  SDL_StopTextInput();  // keys are read by their place on the keyboard, never as text
  SDL_Rect usable = {0, 0, screenWidth, screenHeight};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int fits = WholeScale(usable.w, usable.h, screenWidth, screenHeight);
  const int scale = options.Scale > 0 ? std::min(options.Scale, fits) : fits;
  const int width = screenWidth * scale;
  const int height = screenHeight * scale;
  // Made fullscreen from the start, the window covers the display also without a window
  // manager, and is never seen at its windowed size first.
  Fullscreen = options.Fullscreen;
  WindowedWidth = width;
  WindowedHeight = height;
  Window = SDL_CreateWindow(
      title, usable.x + (usable.w - width) / 2, usable.y + (usable.h - height) / 2, width, height,
      SDL_WINDOW_RESIZABLE | (Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (Fullscreen) SDL_ShowCursor(SDL_DISABLE);
  return Window != nullptr && SDL_GetWindowSurface(Window) != nullptr;
}

void WindowView::ShowNewest(FrameMailbox& frames) {
  if (!frames.Take(Incoming)) return;
  SDL_Surface* surface = ShowingSurface();
  if (surface == nullptr || !SameLayout(Shown, Incoming)) {
    std::swap(Shown, Incoming);
    Redraw();
    return;
  }
  const std::vector<ChangedArea> changed = ChangedAreas(Shown, Incoming);
  std::swap(Shown, Incoming);
  if (changed.empty() || !Painter.DrawRows(Shown, surface, changed)) return;
  const std::vector<SDL_Rect>& drawn = Painter.Drawn();
  SDL_UpdateWindowSurfaceRects(Window, drawn.data(), static_cast<int>(drawn.size()));
  CountPresent(Shown.Version);
}

SDL_Surface* WindowView::ShowingSurface() const {
  if (Painted == nullptr || SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) return nullptr;
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface != Painted || surface->w != PaintedWidth || surface->h != PaintedHeight) {
    return nullptr;
  }
  return surface;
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
  Painted = nullptr;
  if (SDL_GetWindowFlags(Window) & SDL_WINDOW_MINIMIZED) return;  // shown again on restore
  // Asked anew every time: a resize or fullscreen replaces the surface.
  SDL_Surface* surface = SDL_GetWindowSurface(Window);
  if (surface == nullptr || !Painter.DrawAll(Shown, surface)) return;
  SDL_UpdateWindowSurface(Window);
  Painted = surface;
  PaintedWidth = surface->w;
  PaintedHeight = surface->h;
  CountPresent(Shown.Version);
}
