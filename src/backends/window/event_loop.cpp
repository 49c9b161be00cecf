#include "backends/window/event_loop.h"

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
