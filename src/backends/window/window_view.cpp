#include "backends/window/window_view.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "backends/window/display_loss.h"
#include "backends/window/screen_placement.h"
#include "backends/window/status_line.h"
#include "backends/window/window_manager.h"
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

// SDL's own reason, on one line and short: it may quote a driver's message whole.
std::string WindowRefusal() {
  std::string why = SDL_GetError();
  why = why.substr(0, std::min(why.find_first_of("\r\n"), std::size_t{120}));
  return "the window could not be opened" + (why.empty() ? std::string() : ": " + why);
}

// Shells match a window to its desktop entry by the window's class (X11) or application id
// (Wayland): both are the entry's name. One set in the environment is left as it is.
void NameWindowsAsTheDesktopEntry() {
  setenv("SDL_VIDEO_X11_WMCLASS", ORVAN_APP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", ORVAN_APP_ID, 0);
}

WindowFrame FrameOf(SDL_Window* window) {
  SDL_PumpEvents();  // SDL learns the frame from the window manager's note of it, an event
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window, &frame.Top, &frame.Left, &frame.Bottom, &frame.Right) != 0) {
    return {};
  }
  return frame;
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
  NameWindowsAsTheDesktopEntry();
  IgnoreDisplayErrorsOnceSdlEnds();
  if (options.Room) {
    RowsBelow = StatusRows;
    Painter.SetBelow(StatusPicture("", screenWidth));
  }
  for (const char* acceleration : {"0", "1"}) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, acceleration);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      RefusedFor = "no display was found (the game needs X11, Wayland or the Linux console)";
      return false;
    }
    if (OpenWindow(title, screenWidth, screenHeight, options)) break;
    RefusedFor = DepthRefusal();  // asked while video still runs
    if (RefusedFor.empty()) RefusedFor = WindowRefusal();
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
  const Placement area{usable.x, usable.y, usable.w, usable.h};
  const int shownHeight = screenHeight + RowsBelow;
  Placement placed = PlaceWindow(area, {}, screenWidth, shownHeight, options.Scale);
  // Made fullscreen from the start, the window covers the display also without a window
  // manager, and is never seen at its windowed size first.
  Fullscreen = options.Fullscreen;
  Window =
      SDL_CreateWindow(title, placed.X, placed.Y, placed.Width, placed.Height,
                       SDL_WINDOW_RESIZABLE | (Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (Window == nullptr) return false;
  WatchWindow(Window);
  // Smaller, the window would show a cropped middle of the screen.
  SDL_SetWindowMinimumSize(Window, screenWidth, shownHeight);
  // The frame a window manager adds is known once the window is shown: with it, the window
  // may need a smaller factor, or a place further in, to lie wholly on the desktop.
  if (!Fullscreen) {
    const Placement framed =
        PlaceWindow(area, FrameOf(Window), screenWidth, shownHeight, options.Scale);
    if (framed.Width != placed.Width) SDL_SetWindowSize(Window, framed.Width, framed.Height);
    SDL_SetWindowPosition(Window, framed.X, framed.Y);
    placed = framed;
  }
  WindowedWidth = placed.Width;
  WindowedHeight = placed.Height;
  if (Fullscreen) SDL_ShowCursor(SDL_DISABLE);
  return SDL_GetWindowSurface(Window) != nullptr;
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
  if (Fullscreen) {
    SDL_GetWindowSize(Window, &WindowedWidth, &WindowedHeight);
    SDL_GetWindowPosition(Window, &WindowedX, &WindowedY);
  }
  if (!WindowManagerRuns(Window) && !(SDL_GetWindowFlags(Window) & SDL_WINDOW_FULLSCREEN)) {
    CoverDisplayByHand();
  } else {
    const bool maximized = SDL_GetWindowFlags(Window) & SDL_WINDOW_MAXIMIZED;
    SDL_SetWindowFullscreen(Window, Fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!Fullscreen && !maximized) SDL_SetWindowSize(Window, WindowedWidth, WindowedHeight);
  }
  SDL_ShowCursor(Fullscreen ? SDL_DISABLE : SDL_ENABLE);
  Redraw();
}

// Without a window manager fullscreen is the window moved over the whole display, and back:
// done so at once, where SDL's fullscreen would wait a tenth of a second each time for an answer
// and then go on believing in a size the window never took.
void WindowView::CoverDisplayByHand() {
  SDL_Rect bounds = {WindowedX, WindowedY, WindowedWidth, WindowedHeight};
  const int display = std::max(0, SDL_GetWindowDisplayIndex(Window));
  if (Fullscreen) SDL_GetDisplayBounds(display, &bounds);
  SDL_SetWindowPosition(Window, bounds.x, bounds.y);
  SDL_SetWindowSize(Window, bounds.w, bounds.h);
}

void WindowView::SetStatus(const std::string& text) {
  if (RowsBelow == 0) return;
  Painter.SetBelow(StatusPicture(text, Shown.Width));
  SDL_Surface* surface = ShowingSurface();
  if (surface == nullptr) return;  // drawn with the rest when the window is shown again
  if (!Painter.DrawBelow(Shown, surface)) return;
  const std::vector<SDL_Rect>& drawn = Painter.Drawn();
  SDL_UpdateWindowSurfaceRects(Window, drawn.data(), static_cast<int>(drawn.size()));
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
