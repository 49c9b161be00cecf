#pragma once
// A Backend on a page's canvas. The browser cannot block, so both waits suspend the program
// and give the browser its frames and events; the game's time is a PacingClock kept within a
// frame of real time. Keys come from the keyboard, each told to a recorder, or from a recording
// replayed at its own pace (1x, 2x, 4x, held still).
#include <cstdint>

#include "backends/page/pacing_clock.h"
#include "backends/page/page_image.h"
#include "input/program_phase.h"
#include "recording/key_recorder.h"
#include "recording/replay_script.h"
#include "services/backend.h"
#include "services/key_source.h"

// What the benchmark reads: ticks of play and the real time between them (waits for a key and
// hidden stretches left out), and the frames drawn while ticks ran.
struct PlayStats {
  std::uint64_t Ticks = 0;
  std::int64_t TickMicros = 0;
  std::uint64_t Frames = 0;
};

// Thrown out of a wait to end the run there: the page wants another (Stop), or a replay has no
// more to show (ReplayOver).
struct PageStop {
  bool ReplayOver = false;
};

class PageBackend final : public Backend {
 public:
  // A run with this seed; its keys from the keyboard, each told to `recorder` (may be null), or
  // with `replay` (not owned) from that recording.
  // `sources` (computer players) type at every tick of a live run.
  PageBackend(std::uint32_t seed, KeyRecorder* recorder, const ReplayScript* replay,
              KeySources sources = {});

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}
  std::int64_t NowMicros() override { return Clock.Now(); }
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override { Show(screen); }
  std::uint32_t TimeOfDaySeed() override { return Seed; }
  void AtTick(const FrameBuffer& screen) override;

  // A key from the keyboard: it reaches the program at once, stamped for the recording with the
  // moment the program will see it.
  void Typed(const ScriptedKey& key);
  // A hidden page stops the game's time; shown again, it goes on where it stopped.
  void SetHidden(bool hidden);
  void SetReplayPaused(bool paused);
  void SetReplaySpeed(int speed);
  // The next wait ends the run (PageStop).
  void Stop() { StopWanted = true; }
  bool Replaying() const { return Replay != nullptr; }
  // The recording's clock: the game's, with the millisecond each wait for a key takes there.
  std::int64_t RecordingMs() const { return Clock.Now() / 1000 + KeyWaits; }
  const PlayStats& Stats() const { return Play; }
  // The screen the program is on, as of its latest wait, for the pads.
  ProgramPhase Phase() const { return CurrentPhase; }

 private:
  // Real time, running `Speed` times faster in a replay.
  std::int64_t Real() const;
  // True when it drew something.
  bool Show(const FrameBuffer& screen);
  void CountTick(std::int64_t realMicros);
  void Hold();
  void EndIfStopped();
  void WaitForReplayKey(const FrameBuffer& screen);
  void WaitReplayTime(std::int64_t micros);
  bool ReplayEndsBefore(std::int64_t micros) const;

  PacingClock Clock;
  PageImage Image;
  PlayStats Play;
  std::uint32_t Seed;
  KeyRecorder* Recorder;
  const ReplayScript* Replay;
  KeySources Sources;
  std::size_t NextReplayKey = 0;
  std::int64_t KeyWaits = 0;
  bool InKeyWait = false;
  bool StopWanted = false;
  bool Hidden = false;
  bool ReplayPaused = false;
  int Speed = 1;
  std::int64_t ScaledBase = 0;  // Real() at RealBase
  std::int64_t RealBase = 0;
  bool InPlay = false;  // the last tick's real time counts for the next one
  std::int64_t LastTickMicros = 0;
  ProgramPhase CurrentPhase = ProgramPhase::Menu;  // the program starts in the menu
};

// The backend of the run in progress, for the page's events; null between runs.
PageBackend* RunningPageBackend();
void SetRunningPageBackend(PageBackend* backend);
