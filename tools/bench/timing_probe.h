#pragma once
// A backend in front of the real one that notes when every wait begins, so the benchmark can
// tell how long each tick of a game really took.
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "services/backend.h"

struct WaitRecord {
  std::int64_t EnteredMicros;
  std::int64_t DeadlineMicros;    // -1 for a key wait
  std::uint64_t FramesPresented;  // by the window, when the wait began
  std::uint64_t ScreenVersion;    // of the screen handed to the wait
  char Heading;                   // player 1's, when the wait began
};

class TimingProbe final : public Backend {
 public:
  explicit TimingProbe(Backend& real);

  bool OpenScreen(int& width, int& height) override { return Real.OpenScreen(width, height); }
  void CloseScreen() override { Real.CloseScreen(); }
  std::int64_t NowMicros() override { return Real.NowMicros(); }
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override { Real.ShowFinalScreen(screen); }
  std::uint32_t TimeOfDaySeed() override { return Real.TimeOfDaySeed(); }

  // Any thread: the backend's clock, read without asking the backend.
  std::int64_t ClockMicros() const;
  // Any thread: the waits noted since the last call.
  std::vector<WaitRecord> TakeRecords();
  // Any thread: the CPU seconds the whole process used while games ran, since the last call:
  // from the end of each key wait to the next, when ticks ran in between (not in a menu).
  double TakePlayCpuSeconds();
  // Before the first game: the CPU of `thread` (the benchmark's own player) is not the
  // program's, so it is left out of the figure above.
  void LeaveOutCpuOf(pthread_t thread);

 private:
  void Note(WaitRecord record);
  double ProgramCpuSeconds() const;

  Backend& Real;
  const std::int64_t MonotonicOffset;  // the backend's clock runs on the monotonic one
  std::mutex Lock;
  std::vector<WaitRecord> Records;
  double PlayCpuSeconds = 0;
  double StretchStartCpu = 0;  // game thread only, as is the count below
  int StretchSleeps = 0;
  std::atomic<std::optional<clockid_t>> PlayerClock;
};

struct TickMeasurement {
  std::vector<double> OverrunsMs;  // tick period minus the tick delay
  double PlaySeconds = 0;          // the measured tick periods added up
  std::uint64_t PlayFrames = 0;    // frames presented during those periods
};

// The ticks whose period is not broken by a key wait (a menu, a result, the colours screen).
TickMeasurement MeasureTicks(const std::vector<WaitRecord>& records);
