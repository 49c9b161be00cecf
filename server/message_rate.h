#pragma once
// A member's messages counted in windows of a second, against the server's limit: the same
// for its WebSocket and its UDP path.
#include <chrono>

#include "server_limits.h"

class MessageRate {
 public:
  // Counts a message; false when the member sends too fast.
  bool Within(std::chrono::steady_clock::time_point now) {
    if (now - WindowStart >= std::chrono::seconds(1)) {
      WindowStart = now;
      Count = 0;
    }
    return ++Count <= limits::MessagesPerSecond;
  }

 private:
  std::chrono::steady_clock::time_point WindowStart;
  int Count = 0;
};
