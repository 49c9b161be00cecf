#pragma once
// The screen passed from the game thread to the window thread. Only the newest copy waits; the
// window is woken once for each copy that it has not taken yet.
#include <atomic>
#include <mutex>

#include "services/backend.h"

class FrameMailbox {
 public:
  // Game thread. True when the window has taken every earlier copy, so it must be woken.
  bool Put(const FrameBuffer& screen);
  // Window thread. Brings `frame` to the newest copy, row by changed row; false when none came
  // since the last take.
  bool Take(FrameBuffer& frame);
  // Game thread, once the program has ended and its last frame is in.
  void MarkEnded() { EndMarked = true; }
  // Window thread: true once the program has ended; a Take then gets its last frame.
  bool Ended() const { return EndMarked; }

 private:
  std::mutex Lock;
  FrameBuffer Waiting;
  bool Fresh = false;
  std::atomic<bool> EndMarked{false};
};
