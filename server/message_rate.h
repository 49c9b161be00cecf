#pragma once
// A member's messages against the server's limit, the same for its WebSocket and its UDP path:
// a bucket of MessageBurst messages that fills again at MessagesPerSecond. In any stretch of time
// t at most MessageBurst + t * MessagesPerSecond pass, so there is no window's edge to send twice
// the limit across, and the messages of a member at the documented rate that a stall of the
// server held back (read all at once when it runs again) still fit.
#include <algorithm>
#include <chrono>

#include "server_limits.h"

class MessageRate {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts a message come at `now`; false when the member sends too fast.
  bool Within(Clock::time_point now) {
    // The moment the bucket would be full again: each message moves it an interval on.
    const Clock::time_point full = std::max(full_, now) + Interval;
    if (full - now > Interval * limits::MessageBurst) return false;
    full_ = full;
    return true;
  }

 private:
  static constexpr auto Interval =
      std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
      limits::MessagesPerSecond;

  Clock::time_point full_{};
};
