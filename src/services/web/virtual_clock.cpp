/*
 * Keeps a virtual time that jumps to each deadline, and tells the caller when to yield to real
 * time.
 */
#include "services/web/virtual_clock.h"

#include <algorithm>

void VirtualClock::AdvanceTo(std::int64_t deadlineMicros) {
  // An earlier deadline leaves the clock where it is; it never moves back here.
  Virtual = std::max(Virtual, deadlineMicros);
}

bool VirtualClock::MustYield(std::int64_t realMicros) {
  if (Paused) return true;
  if (Lead(realMicros) < -CatchUpMicros) Resync(realMicros);
  return Lead(realMicros) > FrameMicros;
}

void VirtualClock::Resync(std::int64_t realMicros) {
  Offset = realMicros - Virtual;
}

void VirtualClock::Pause(std::int64_t realMicros) {
  if (Paused) return;
  Paused = true;
  PausedAt = realMicros;
}

void VirtualClock::Resume(std::int64_t realMicros) {
  if (!Paused) return;
  Paused = false;
  // Paused at 1000 and resumed at 5000, Offset grows by 4000.
  Offset += realMicros - PausedAt;
}
