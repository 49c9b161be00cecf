#pragma once
// Keys typed in the window, held until the program's next wait point takes them: so a key
// reaches the program only where the headless runner can deliver it too.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "recording/scripted_key.h"

class KeyInbox {
 public:
  // Window thread. Keys beyond the keyboard's capacity since the last take are dropped here:
  // the keyboard would drop them anyway, and a flood of typed keys then costs no memory.
  void Put(const ScriptedKey& key);
  // Program thread: everything typed since the last take, in order.
  std::vector<ScriptedKey> TakeAll();
  // Program thread: returns once something waits to be taken.
  void WaitForAny();
  // Program thread: as WaitForAny, for at most `timeout`; true when something waits.
  bool WaitAtMost(std::chrono::microseconds timeout);

 private:
  std::mutex Lock;
  std::condition_variable Arrived;
  std::vector<ScriptedKey> Waiting;
  int WaitingKeys = 0;  // not counting Ctrl-Break, which the keyboard never drops
};
