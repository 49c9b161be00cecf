#pragma once
// The window on the desktop: the screen scaled by a whole factor with sharp pixels, centred on
// black, windowed or fullscreen. Used by the window thread only.
#include <SDL.h>

#include <string>

#include "backends/window/frame_mailbox.h"
#include "backends/window/scaled_screen.h"
#include "backends/window/window.h"
#include "services/backend.h"

class WindowView {
 public:
  WindowView() = default;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;
  ~WindowView();

  // False when there is no display or no window can be made; SDL is started by then.
  bool Open(const char* title, int screenWidth, int screenHeight, const WindowOptions& options);
  // After a failed Open on a display that is there but cannot show the game's colours: why, in
  // a few words. Empty when there is no display at all.
  const std::string& Refusal() const { return RefusedFor; }
  // Shows the newest frame waiting in `frames`, if one came: only its changed rows when the
  // window still shows the frame before it.
  void ShowNewest(FrameMailbox& frames);
  // The screen as the window shows it now.
  const FrameBuffer& Screen() const { return Shown; }
  // Shows the last frame again (exposed, resized, restored, fullscreen toggled).
  void Redraw();
  void ToggleFullscreen();
  void SetTitle(const char* title) { SDL_SetWindowTitle(Window, title); }
  // In a room: the line under the screen says `text`.
  void SetStatus(const std::string& text);
  // The refresh rate of the display the window is on; 0 when unknown.
  int RefreshRate() const;

 private:
  // The window at the screen's largest whole factor on the desktop, with a surface to draw in.
  bool OpenWindow(const char* title, int screenWidth, int screenHeight,
                  const WindowOptions& options);
  // The window's surface when it shows `Shown` whole; null when it may not (none drawn yet,
  // minimized, replaced by a resize).
  SDL_Surface* ShowingSurface() const;
  void CoverDisplayByHand();

  SDL_Window* Window = nullptr;
  FrameBuffer Shown;     // the last frame, kept to show it again
  FrameBuffer Incoming;  // the frame taken from the game, and the buffer handed back to it
  ScaledScreen Painter;
  SDL_Surface* Painted = nullptr;  // the surface that shows `Shown`
  int PaintedWidth = 0;
  int PaintedHeight = 0;
  bool Fullscreen = false;
  int WindowedWidth = 0;  // the size to go back to from fullscreen
  int WindowedHeight = 0;
  int WindowedX = 0;  // and the place
  int WindowedY = 0;
  int RowsBelow = 0;  // the room's line, in screen rows; none offline
  std::string RefusedFor;
};
