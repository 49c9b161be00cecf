/*
 * Delivers keys to the program at its waits and stamps them with the game clock. SleepEnded and
 * WaitForKey advance the clock, then pass on either the inbox's keys or the replay's due ones;
 * live keys and ReachNow go through Reach, which also records them.
 */
#include "backends/window/key_feed.h"

#include <thread>
#include <utility>

KeyFeed::KeyFeed(KeyRecorder* recorder, std::optional<ReplayScript> replay,
                 std::chrono::milliseconds keyWaitPause)
    : Recorder(recorder), Replay(std::move(replay)), KeyWaitPause(keyWaitPause) {}

bool KeyFeed::SleepEnded() {
  std::lock_guard guard(Lock);
  if (!Clock.SleepEnded()) return true;  // no game time passed, so no key is due
  if (!Replay) {
    for (const ScriptedKey& key : Inbox.TakeAll()) Reach(key);
    return true;
  }
  if (ReplayEndsBefore(Clock.NowMicros())) {
    Over = true;
    return false;
  }
  ReachDueReplayKeys();
  return true;
}

bool KeyFeed::WaitForKey() {
  if (InputWaiting()) return true;
  if (!Replay) {
    // Waited for before taking Lock, so WindowClosing can still end the recording meanwhile.
    Inbox.WaitForAny();
    std::lock_guard guard(Lock);
    Clock.JumpTo(Clock.NowMicros() + 1000);
    for (const ScriptedKey& key : Inbox.TakeAll()) Reach(key);
    return true;
  }
  if (NextReplayKey == Replay->Keys.size() ||
      ReplayEndsBefore(Replay->Keys[NextReplayKey].AtMs * 1000)) {
    Over = true;
    return false;
  }
  std::this_thread::sleep_for(KeyWaitPause);
  std::lock_guard guard(Lock);
  Clock.JumpTo(Replay->Keys[NextReplayKey].AtMs * 1000);
  ReachDueReplayKeys();
  return true;
}

void KeyFeed::ProgramEnded() {
  std::lock_guard guard(Lock);
  EndRecording();
  if (Replay) Over = true;
}

void KeyFeed::ReachNow(PcKey key) {
  std::lock_guard guard(Lock);
  Reach(ScriptedKey::Of(key));
}

void KeyFeed::Typed(const ScriptedKey& key) {
  if (!Replay) Inbox.Put(key);
}

void KeyFeed::WindowClosing() {
  std::lock_guard guard(Lock);
  EndRecording();
}

void KeyFeed::Reach(ScriptedKey key) {
  // Replaces whatever time the key carried: at 12,345 microseconds it is stamped 12 ms.
  key.AtMs = Clock.NowMs();
  TypeScriptedKey(key);
  if (Recorder != nullptr && !RecordingEnded) Recorder->Reached(key);
}

void KeyFeed::ReachDueReplayKeys() {
  NextReplayKey = TypeScriptedKeysDue(Replay->Keys, NextReplayKey, Clock.NowMicros());
}

// As the runner stops once its clock passes the recording's end.
bool KeyFeed::ReplayEndsBefore(std::int64_t micros) const {
  // The end itself still counts as inside: with EndMs 5000, 5,000,000 microseconds plays on and
  // 5,000,001 stops.
  return Replay->EndMs && micros > *Replay->EndMs * 1000;
}

void KeyFeed::EndRecording() {
  // The window closing and the program ending both come here; the first fixes the end time, and
  // later keys are typed but not recorded.
  if (Recorder == nullptr || std::exchange(RecordingEnded, true)) return;
  Recorder->Ended(Clock.NowMs());
}
