#include "backends/window/display_loss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "services/exit_codes.h"

namespace {

std::mutex FinishLock;
std::function<void()> Finish;
std::atomic<XID> OurWindow{0};

// Xlib may notice on two threads at once (the window's, and one waking it through SDL): the
// second waits on the lock, and the first ends the process meanwhile.
[[noreturn]] void EndWithLine(const char* line) {
  std::lock_guard guard(FinishLock);
  std::fprintf(stderr, "orvan: %s\n", line);
  if (Finish) Finish();
  _exit(NoGraphicsExitCode);
}

int OnIoError(Display*) {
  EndWithLine("the connection to the display was lost");
}

// SDL catches the errors it expects itself; any other one would end the program in Xlib.
int OnError(Display* display, XErrorEvent* error) {
  const bool windowGone = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                          error->resourceid == OurWindow;
  if (windowGone) EndWithLine("the window was closed by another program");
  char text[64] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  const std::string line = std::string("the display refused a request (") + text + ")";
  EndWithLine(line.c_str());
}

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

}  // namespace

void EndWhenDisplayLost(std::function<void()> finish) {
  if (!OnX11()) return;
  std::lock_guard guard(FinishLock);
  Finish = std::move(finish);
  XSetIOErrorHandler(OnIoError);
  XSetErrorHandler(OnError);
}

void WatchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!OnX11() || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  OurWindow = info.info.x11.window;
}

void IgnoreDisplayErrorsOnceSdlEnds() {
  XSetErrorHandler(IgnoreError);
}

void IgnoreDisplayErrorsFromNowOn() {
  if (OnX11()) XSetErrorHandler(IgnoreError);
}
