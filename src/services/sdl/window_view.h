#pragma once
// The window on the desktop: the screen scaled by a whole factor with sharp pixels, centred on
// black, windowed or fullscreen. Used by the window thread only.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "services/frame_buffer.h"
#include "services/sdl/frame_mailbox.h"

class WindowView {
 public:
  WindowView() = default;
  WindowView(const WindowView&) = delete;
  WindowView& operator=(const WindowView&) = delete;
  ~WindowView();

  // False when there is no display or no window can be made; SDL is started by then.
  bool Open(const char* title, int screenWidth, int screenHeight);
  // Shows the newest frame waiting in `frames`, if one came.
  void ShowNewest(FrameMailbox& frames);
  // Shows the last frame again (exposed, resized, restored, fullscreen toggled).
  void Redraw();
  void ToggleFullscreen();
  // The refresh rate of the display the window is on; 0 when unknown.
  int RefreshRate() const;

 private:
  SDL_Window* Window = nullptr;
  FrameBuffer Shown;                  // the last frame, kept to show it again
  std::vector<std::uint32_t> Scaled;  // one screen row at the window's scale
  bool Fullscreen = false;
  int WindowedWidth = 0;  // the size to go back to from fullscreen
  int WindowedHeight = 0;
};

// The screen through the palette at its largest whole factor, centred on black, into a 32-bit
// surface; false for surfaces of another depth. `rowBuffer` is reused from frame to frame.
bool DrawScaledScreen(const FrameBuffer& screen, SDL_Surface* surface,
                      std::vector<std::uint32_t>& rowBuffer);
