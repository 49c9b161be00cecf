#include "backends/window/event_loop.h"

bool WaitAtMost(SDL_Event& event, int ms) {
  const Uint64 start = SDL_GetTicks64();
  if (SDL_WaitEventTimeout(&event, ms) == 1) return true;
  event.type = SDL_FIRSTEVENT;
  // Half its time at least: a timeout counted in whole milliseconds may end a little early.
  return 2 * (SDL_GetTicks64() - start) >= static_cast<Uint64>(ms);
}

void RunEventLoop(const FrameMailbox& frames, const EventLoopHooks& hooks) {
  for (;;) {
    SDL_Event event;
    if (hooks.Wait(event)) {
      hooks.Handle(event);
    } else {
      hooks.PauseAfterFailedWait();
    }
    // Read before the frame is taken: the end is marked only once the last frame is in.
    const bool ended = frames.Ended();
    hooks.AfterWake();
    if (ended && !hooks.StaysAfterEnd()) return;
  }
}
