/*
 * Holds typed keys in a ring under a mutex, between the thread that delivers them and the program
 * that reads them. ReadKey splits a key without a character into 0 and, on the next call, its scan
 * code; that second half waits outside the ring.
 */
#include "services/keyboard.h"

#include <array>
#include <mutex>

#include "services/active_backend.h"
#include "services/backend.h"
#include "services/colours.h"
#include "services/exit_codes.h"
#include "services/snapshot.h"

namespace {

// Filled by whichever thread delivers keys, emptied by the program.
struct KeyQueue {
  std::mutex Lock;
  std::array<PcKey, KeyQueueCapacity> Keys{};
  int First = 0;
  int Count = 0;
  bool BreakPending = false;
};

KeyQueue Queue;

// The second character of a key without a character, waiting for the next read.
bool ScanWaiting = false;
std::uint8_t WaitingScan = 0;

constexpr int ConsoleTextColour = LightGray;

// The pending break is cleared first, and the text must be drawn before EndProgram, which throws.
[[noreturn]] void ActOnBreak() {
  ResetKeyboard();
  DrawConsoleText(0, 0, "^C", ConsoleTextColour);
  EndProgram(CtrlBreakExitCode);
}

}  // namespace

void TypeKey(PcKey key) {
  std::lock_guard guard(Queue.Lock);
  // A full ring drops the new key and keeps the older ones.
  if (Queue.Count == KeyQueueCapacity) return;
  Queue.Keys[(Queue.First + Queue.Count) % KeyQueueCapacity] = key;
  ++Queue.Count;
}

void TypeBreak() {
  std::lock_guard guard(Queue.Lock);
  Queue.BreakPending = true;
}

void ResetKeyboard() {
  std::lock_guard guard(Queue.Lock);
  Queue.First = 0;
  Queue.Count = 0;
  Queue.BreakPending = false;
  // WaitingScan may keep its old value, since it counts only while ScanWaiting is set.
  ScanWaiting = false;
}

KeyboardSnapshot SaveKeyboard() {
  std::lock_guard guard(Queue.Lock);
  return {Queue.Keys, Queue.First, Queue.Count, Queue.BreakPending, ScanWaiting, WaitingScan};
}

void RestoreKeyboard(const KeyboardSnapshot& snapshot) {
  std::lock_guard guard(Queue.Lock);
  Queue.Keys = snapshot.Keys;
  Queue.First = snapshot.First;
  Queue.Count = snapshot.Count;
  Queue.BreakPending = snapshot.BreakPending;
  ScanWaiting = snapshot.ScanWaiting;
  WaitingScan = snapshot.WaitingScan;
}

bool InputWaiting() {
  std::lock_guard guard(Queue.Lock);
  return Queue.Count > 0 || Queue.BreakPending;
}

bool KeyPressed() {
  return ScanWaiting || InputWaiting();
}

std::uint8_t ReadKey() {
  for (;;) {
    {
      std::unique_lock guard(Queue.Lock);
      if (Queue.BreakPending) {
        // ResetKeyboard, called by ActOnBreak, takes the same non-recursive mutex, so holding it
        // here would deadlock.
        guard.unlock();
        ActOnBreak();
      }
      // Served before the ring, or another key would come between the 0 and its scan code.
      if (ScanWaiting) {
        ScanWaiting = false;
        return WaitingScan;
      }
      if (Queue.Count > 0) {
        const PcKey key = Queue.Keys[Queue.First];
        Queue.First = (Queue.First + 1) % KeyQueueCapacity;
        --Queue.Count;
        if (key.Extended) {
          ScanWaiting = true;
          WaitingScan = key.Scan;
        }
        return key.Extended ? 0 : key.Char;
      }
    }
    // Reached with the lock released, so TypeKey and TypeBreak can get in; the loop then checks
    // everything again.
    CurrentBackend().WaitForInput(CurrentScreen());
  }
}
