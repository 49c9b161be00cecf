#pragma once
// Carries the game thread's messages to the window thread from a thread of its own. Sending
// only marks a message pending, so the game never waits on SDL, whose posting can block on the
// display's lock for milliseconds while the window presents. A post that fails (SDL's queue
// full) is tried again until it goes through: no wake-up and no end is ever lost.
#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "backends/window/window_messages.h"

class MessageCourier {
 public:
  // `post` is true once the message is delivered (or can never be, SDL having gone).
  explicit MessageCourier(std::function<bool(Message)> post = Post);
  MessageCourier(const MessageCourier&) = delete;
  MessageCourier& operator=(const MessageCourier&) = delete;
  // Stops the courier; whatever is still pending is dropped.
  ~MessageCourier();

  // Any thread; returns at once. A message already pending is carried once.
  void Send(Message message);

 private:
  void Carry();

  std::function<bool(Message)> PostMessage;
  std::mutex Lock;
  std::condition_variable Changed;
  std::array<bool, MessageCount> Pending{};
  bool Stopping = false;
  std::thread Worker;  // last: starts once everything above is ready
};
