#include "backends/window/display_loss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "services/exit_codes.h"

namespace {

std::mutex FinishLock;
std::function<void()> Finish;

// Xlib may notice on two threads at once (the window's, and one waking it through SDL): the
// second waits on the lock, and the first ends the process meanwhile.
int OnIoError(Display*) {
  std::lock_guard guard(FinishLock);
  std::fputs("orvan: the connection to the display was lost\n", stderr);
  if (Finish) Finish();
  _exit(NoGraphicsExitCode);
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
}

void IgnoreDisplayErrorsFromNowOn() {
  if (OnX11()) XSetErrorHandler(IgnoreError);
}
