#include "services/sdl/frame_mailbox.h"

#include <utility>

bool FrameMailbox::Put(const FrameBuffer& screen) {
  std::lock_guard guard(Lock);
  Waiting = screen;  // reuses the buffer the window handed back with its last take
  return !std::exchange(Fresh, true);
}

bool FrameMailbox::Take(FrameBuffer& frame) {
  std::lock_guard guard(Lock);
  if (!Fresh) return false;
  std::swap(frame, Waiting);
  Fresh = false;
  return true;
}
