/*
 * Records the start of each wait before passing it to the real backend, and adds up the CPU time
 * spent between key waits. MeasureTicks later turns neighbouring records into overruns, play time
 * and frame counts. The records and the CPU total are shared between threads under Lock, and
 * taking them also empties them. The stretch fields have no lock and belong to the thread that
 * waits.
 */
#include "timing_probe.h"

#include <pthread.h>
#include <time.h>

#include <utility>

#include "backends/window/monotonic_clock.h"
#include "backends/window/window_stats.h"
#include "state/game_state.h"

// The offset is taken once: if the monotonic clock reads 5000 when the backend reads 200, it is
// 4800, and ClockMicros subtracts it from then on.
TimingProbe::TimingProbe(Backend& real)
    : Real(real), MonotonicOffset(MonotonicMicros() - real.NowMicros()) {}

std::int64_t TimingProbe::ClockMicros() const {
  return MonotonicMicros() - MonotonicOffset;
}

void TimingProbe::Note(WaitRecord record) {
  std::lock_guard guard(Lock);
  Records.push_back(record);
}

namespace {

// A stretch between two key waits with this many sleeps in it is play: a game's ticks.
constexpr int PlaySleeps = 10;

double CpuSeconds(clockid_t clock) {
  timespec used{};
  clock_gettime(clock, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

}  // namespace

void TimingProbe::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  ++StretchSleeps;
  // Noted before the real sleep, so the time slept falls into the period that ends at the next
  // record.
  Note({Real.NowMicros(), deadlineMicros, FramesPresented(), screen.Version, State.Direction[1]});
  Real.SleepUntil(deadlineMicros, screen);
}

void TimingProbe::WaitForInput(const FrameBuffer& screen) {
  // A stretch with fewer sleeps is dropped from the total, not carried into the next one.
  if (StretchSleeps >= PlaySleeps) {
    const double used = ProgramCpuSeconds() - StretchStartCpu;
    std::lock_guard guard(Lock);
    PlayCpuSeconds += used;
  }
  Note({Real.NowMicros(), -1, FramesPresented(), screen.Version, State.Direction[1]});
  Real.WaitForInput(screen);
  // The baseline is read after the key wait returns, which keeps CPU used during the wait out of
  // the next stretch.
  StretchStartCpu = ProgramCpuSeconds();
  StretchSleeps = 0;
}

void TimingProbe::LeaveOutCpuOf(pthread_t thread) {
  clockid_t clock{};
  if (pthread_getcpuclockid(thread, &clock) == 0) PlayerClock = clock;
}

double TimingProbe::ProgramCpuSeconds() const {
  // Loaded once, so the test and the use see the same clock. Were it set in mid-stretch, the
  // thread's whole earlier CPU time would come off the end reading but not off the baseline.
  const std::optional<clockid_t> player = PlayerClock.load();
  const double playerSeconds = player ? CpuSeconds(*player) : 0.0;
  return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - playerSeconds;
}

double TimingProbe::TakePlayCpuSeconds() {
  std::lock_guard guard(Lock);
  return std::exchange(PlayCpuSeconds, 0.0);
}

std::vector<WaitRecord> TimingProbe::TakeRecords() {
  std::lock_guard guard(Lock);
  return std::exchange(Records, {});
}

TickMeasurement MeasureTicks(const std::vector<WaitRecord>& records) {
  TickMeasurement measured;
  for (std::size_t i = 1; i < records.size(); ++i) {
    const WaitRecord& previous = records[i - 1];
    const WaitRecord& next = records[i];
    // A period needs a sleep at both ends; a key wait on either side, marked by -1, drops the
    // pair.
    if (previous.DeadlineMicros < 0 || next.DeadlineMicros < 0) continue;
    const std::int64_t delay = previous.DeadlineMicros - previous.EnteredMicros;
    const std::int64_t period = next.EnteredMicros - previous.EnteredMicros;
    // Entered at 1000 with deadline 11000, and next entered at 11400: delay 10000, period 10400,
    // overrun 0.4 ms.
    measured.OverrunsMs.push_back(static_cast<double>(period - delay) / 1000.0);
    measured.PlaySeconds += static_cast<double>(period) / 1e6;
    measured.PlayFrames += next.FramesPresented - previous.FramesPresented;
  }
  return measured;
}
