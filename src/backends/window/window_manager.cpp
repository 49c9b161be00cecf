#include "backends/window/window_manager.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  // A window manager owns the WM_Sn selection of its screen while it runs (ICCCM 2.0).
  const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
  const Atom atom = XInternAtom(display, selection.c_str(), False);
  return XGetSelectionOwner(display, atom) != None;
}
