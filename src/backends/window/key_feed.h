#pragma once
// Where the program's keys come from in the window, and the moment each reaches it. Live, keys
// typed in the window wait in an inbox until the program's next wait point; a replay takes them
// from a recording instead. Either way keys reach the program only at its waits, stamped with
// the game's clock, exactly where the headless runner delivers a script's keys:
// - a sleep ends at its deadline on the game clock and brings every key typed during it
//   (during a sleep the program does not look at the keyboard, so it cannot tell);
// - a wait for a key ends 1 ms of game time after it began, with the keys that woke it: the
//   runner would hand a key stamped with the wait's start to the program before the wait.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "backends/window/game_clock.h"
#include "backends/window/key_inbox.h"
#include "backends/window/window.h"
#include "services/backend.h"

class KeyFeed {
 public:
  // `recorder` (null: none) is told every key as it reaches the program; `replay` (none: the
  // keyboard) feeds keys instead; a replay shows a screen that waited for a key `keyWaitPause`.
  KeyFeed(KeyRecorder* recorder, std::optional<ReplayScript> replay,
          std::chrono::milliseconds keyWaitPause);

  // Program thread.
  void ClockRead(std::int64_t realMicros) { Clock.ProgramRead(realMicros); }
  void SleepStarts(std::int64_t deadlineMicros) { Clock.SleepStarts(deadlineMicros); }
  // The keys due when the sleep ends reach the program. False: a replay has ended here.
  bool SleepEnded();
  // Returns once input has reached the program. False: a replay has nothing more to give.
  bool WaitForKey();
  void ProgramEnded();
  // A key typed by the program's own side (a computer player) reaches it at once.
  void ReachNow(PcKey key);

  // Window thread.
  void Typed(const ScriptedKey& key);  // its time is set when it reaches the program
  void WindowClosing();
  bool Replaying() const { return Replay.has_value(); }
  bool ReplayOver() const { return Over; }

 private:
  void Reach(ScriptedKey key);
  void ReachDueReplayKeys();
  bool ReplayEndsBefore(std::int64_t micros) const;
  void EndRecording();

  KeyRecorder* const Recorder;
  const std::optional<ReplayScript> Replay;
  const std::chrono::milliseconds KeyWaitPause;
  KeyInbox Inbox;
  std::mutex Lock;  // held while keys reach the program and when the recording ends
  GameClock Clock;  // its time changes only under Lock
  std::size_t NextReplayKey = 0;
  bool RecordingEnded = false;
  std::atomic<bool> Over{false};
};
