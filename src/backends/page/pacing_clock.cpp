/*
 * Paces game time against real time through one offset, which resyncing and resuming move.
 */
#include "backends/page/pacing_clock.h"

#include <algorithm>

void PacingClock::AdvanceTo(std::int64_t deadlineMicros) {
  GameMicros = std::max(GameMicros, deadlineMicros);
}

bool PacingClock::MustYield(std::int64_t realMicros) {
  if (Paused) return true;
  if (Lead(realMicros) < -CatchUpMicros) Resync(realMicros);
  return Lead(realMicros) > FrameMicros;
}

void PacingClock::Resync(std::int64_t realMicros) {
  Offset = realMicros - GameMicros;
}

void PacingClock::Pause(std::int64_t realMicros) {
  if (Paused) return;
  Paused = true;
  PausedAt = realMicros;
}

void PacingClock::Resume(std::int64_t realMicros) {
  if (!Paused) return;
  Paused = false;
  // Shifting by the pause's length leaves the lead as it was: paused at 500 and resumed at 800,
  // the offset grows by 300.
  Offset += realMicros - PausedAt;
}
