/*
 * Passes keys from the window thread to the program thread through a vector under one mutex, with
 * a condition variable that wakes a waiting taker.
 */
#include "backends/window/key_inbox.h"

#include <utility>

void KeyInbox::Put(const ScriptedKey& key) {
  {
    std::lock_guard guard(Lock);
    const bool isKey = key.Type != ScriptedKey::Kind::Break;
    // A full inbox still accepts a Break, which takes up none of the capacity.
    if (isKey && WaitingKeys == KeyQueueCapacity) return;
    Waiting.push_back(key);
    if (isKey) ++WaitingKeys;
  }
  Arrived.notify_all();
}

std::vector<ScriptedKey> KeyInbox::TakeAll() {
  std::lock_guard guard(Lock);
  WaitingKeys = 0;
  return std::exchange(Waiting, {});
}

void KeyInbox::WaitForAny() {
  std::unique_lock guard(Lock);
  Arrived.wait(guard, [this] { return !Waiting.empty(); });
}

bool KeyInbox::WaitAtMost(std::chrono::microseconds timeout) {
  std::unique_lock guard(Lock);
  return Arrived.wait_for(guard, timeout, [this] { return !Waiting.empty(); });
}
