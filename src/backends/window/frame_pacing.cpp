/*
 * Paces frames by version and time: Handed records the version and sets the next due times, so an
 * unchanged screen is neither due nor cuts a sleep short.
 */
#include "backends/window/frame_pacing.h"

#include <algorithm>

bool FramePacer::Due(std::uint64_t version, std::int64_t nowMicros, bool blocking) const {
  if (version == HandedVersion) return false;
  return blocking || nowMicros >= DueMicros();
}

void FramePacer::Handed(std::uint64_t version, std::int64_t nowMicros) {
  HandedVersion = version;
  NextDueMicros = nowMicros + IntervalMicros;
  HurriedDueMicros = nowMicros + IntervalMicros / 4;
  Hurried = false;
}

std::int64_t FramePacer::NextWake(std::uint64_t version, std::int64_t deadlineMicros) const {
  if (version == HandedVersion) return deadlineMicros;
  return std::min(deadlineMicros, DueMicros());
}

std::int64_t WakeAhead(std::int64_t wakeMicros, std::int64_t deadlineMicros,
                       std::int64_t nowMicros) {
  // Only a long sleep to the deadline itself ends early; a wake before the deadline keeps its
  // time.
  const bool deep = wakeMicros == deadlineMicros && deadlineMicros - nowMicros >= DeepSleepMicros;
  return deep ? deadlineMicros - WakeAheadMicros : wakeMicros;
}

std::int64_t FrameIntervalMicros(int refreshHz) {
  constexpr int UnknownHz = 60;
  constexpr int SlowestHz = 30;
  // Zero or less counts as 60 Hz, giving 16666; 24 is raised to 30, giving 33333.
  const int hz = refreshHz > 0 ? std::max(refreshHz, SlowestHz) : UnknownHz;
  return 1'000'000 / hz;
}
