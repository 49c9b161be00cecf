#pragma once
// The screen passed from the game thread to the window thread. Only the newest copy waits; the
// window is woken once for each copy that it has not taken yet.
#include <mutex>

#include "services/backend.h"

class FrameMailbox {
 public:
  // Game thread. True when the window has taken every earlier copy, so it must be woken.
  bool Put(const FrameBuffer& screen);
  // Window thread. Swaps the newest copy into `frame`; false when none came since the last take.
  bool Take(FrameBuffer& frame);

 private:
  std::mutex Lock;
  FrameBuffer Waiting;
  bool Fresh = false;
};
