/*
 * A worker thread sleeps until a flag in Pending is set, then posts the flagged messages in the
 * order of their numbers. Lock guards the flags but is released around each post, so Send does not
 * wait for one.
 */
#include "backends/window/message_courier.h"

#include <chrono>

namespace {

// SDL's queue drains at the window's pace; a full one has room again within milliseconds.
constexpr auto RetryPause = std::chrono::milliseconds(5);

}  // namespace

MessageCourier::MessageCourier(std::function<bool(Message)> post)
    : PostMessage(std::move(post)), Worker([this] { Carry(); }) {}

MessageCourier::~MessageCourier() {
  {
    std::lock_guard guard(Lock);
    Stopping = true;
  }
  Changed.notify_all();
  Worker.join();
}

void MessageCourier::Send(Message message) {
  {
    std::lock_guard guard(Lock);
    Pending[message] = true;
  }
  Changed.notify_one();
}

void MessageCourier::Carry() {
  std::unique_lock guard(Lock);
  for (;;) {
    Changed.wait(guard, [this] {
      if (Stopping) return true;
      for (bool pending : Pending) {
        if (pending) return true;
      }
      return false;
    });
    if (Stopping) return;
    for (Uint32 message = 0; message < MessageCount; ++message) {
      if (!Pending[message]) continue;
      // Cleared before the post: a Send arriving during it sets the flag again for another
      // delivery, which clearing afterwards would lose.
      Pending[message] = false;
      guard.unlock();
      const bool delivered = PostMessage(static_cast<Message>(message));
      guard.lock();
      if (!delivered) {
        Pending[message] = true;
        // Stopping cuts the pause short; otherwise the flag, set again, brings this message back
        // on a later pass.
        if (Changed.wait_for(guard, RetryPause, [this] { return Stopping; })) return;
      }
    }
  }
}
