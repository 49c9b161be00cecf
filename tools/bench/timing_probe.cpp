#include "timing_probe.h"

#include <utility>

#include "services/sdl/window_stats.h"

void TimingProbe::Note(WaitRecord record) {
  std::lock_guard guard(Lock);
  Records.push_back(record);
}

void TimingProbe::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  Note({Real.NowMicros(), deadlineMicros, FramesPresented()});
  Real.SleepUntil(deadlineMicros, screen);
}

void TimingProbe::WaitForInput(const FrameBuffer& screen) {
  Note({Real.NowMicros(), -1, FramesPresented()});
  Real.WaitForInput(screen);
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
    if (previous.DeadlineMicros < 0 || next.DeadlineMicros < 0) continue;
    const std::int64_t delay = previous.DeadlineMicros - previous.EnteredMicros;
    const std::int64_t period = next.EnteredMicros - previous.EnteredMicros;
    measured.OverrunsMs.push_back(static_cast<double>(period - delay) / 1000.0);
    measured.PlaySeconds += static_cast<double>(period) / 1e6;
    measured.PlayFrames += next.FramesPresented - previous.FramesPresented;
  }
  return measured;
}
