#include "services/keyboard.h"

#include <array>
#include <mutex>

#include "services/active_backend.h"
#include "services/backend.h"
#include "services/colours.h"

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

constexpr int CtrlBreakExitCode = 255;
constexpr int ConsoleTextColour = LightGray;

[[noreturn]] void ActOnBreak() {
  ResetKeyboard();
  DrawConsoleText(0, 0, "^C", ConsoleTextColour);
  EndProgram(CtrlBreakExitCode);
}

}  // namespace

void TypeKey(PcKey key) {
  std::lock_guard guard(Queue.Lock);
  if (Queue.Count == KeyQueueCapacity) return;
  Queue.Keys[(Queue.First + Queue.Count) % KeyQueueCapacity] = key;
  ++Queue.Count;
}

void TypeBreak() {
  std::lock_guard guard(Queue.Lock);
  Queue.BreakPending = true;
}

void TypeScriptedKey(const ScriptedKey& key) {
  switch (key.Type) {
    case ScriptedKey::Kind::Character:
      TypeKey(PcKey::Character(key.Char));
      break;
    case ScriptedKey::Kind::Extended:
      TypeKey(PcKey::WithScan(key.Scan));
      break;
    case ScriptedKey::Kind::Break:
      TypeBreak();
      break;
  }
}

std::size_t TypeScriptedKeysDue(const std::vector<ScriptedKey>& keys, std::size_t next,
                                std::int64_t micros) {
  for (; next < keys.size() && keys[next].AtMs * 1000 <= micros; ++next)
    TypeScriptedKey(keys[next]);
  return next;
}

void ResetKeyboard() {
  std::lock_guard guard(Queue.Lock);
  Queue.First = 0;
  Queue.Count = 0;
  Queue.BreakPending = false;
  ScanWaiting = false;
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
        guard.unlock();
        ActOnBreak();
      }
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
    CurrentBackend().WaitForInput(CurrentScreen());
  }
}
