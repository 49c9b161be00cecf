#pragma once
// The window thread's loop over SDL's events. After every wake, an event or a wait that failed,
// it looks at the frame mailbox itself, so no frame and no end of the program depends on a
// message arriving; a failed wait is followed by a pause, so a broken event queue never spins.
#include <SDL.h>

#include <functional>

#include "backends/window/frame_mailbox.h"

struct EventLoopHooks {
  // False when the wait failed and `event` holds nothing.
  std::function<bool(SDL_Event& event)> Wait = [](SDL_Event& event) {
    return SDL_WaitEvent(&event) == 1;
  };
  std::function<void()> PauseAfterFailedWait = [] { SDL_Delay(10); };
  std::function<void(const SDL_Event& event)> Handle = [](const SDL_Event&) {};
  // After every wake: shows the newest frame, if one came.
  std::function<void()> AfterWake = [] {};
  // True when the window stays once the program has ended, until a key or the window's close.
  std::function<bool()> StaysAfterEnd = [] { return false; };
};

// A Wait that also ends after `ms` with no event (its type then SDL_FIRSTEVENT, which no
// handler acts on); only a wait that came back empty well before its time has failed.
bool WaitAtMost(SDL_Event& event, int ms);

// Returns at the first wake after `frames` says the program has ended, its last frame shown
// (unless the window stays after the end).
void RunEventLoop(const FrameMailbox& frames, const EventLoopHooks& hooks);
