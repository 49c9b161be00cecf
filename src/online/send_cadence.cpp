#include "online/send_cadence.h"

#include <algorithm>

namespace {

// About a tick: while a machine has something to say (keys on their way, keys to acknowledge,
// its end), a message a tick gets it through soon even over a lossy channel, and sends again
// what it lost, while keeping the channel free of queues.
constexpr std::int64_t BusyProgressMicros = 30'000;
constexpr std::int64_t StalledBusyMicros = 2'000'000;

}  // namespace

bool SendCadence::StallLasts(std::int64_t nowMicros) const {
  return StalledMicros >= 0 && nowMicros - StalledMicros < StalledBusyMicros;
}

std::int64_t SendCadence::DueMicros(bool somethingToSay, std::int64_t nowMicros) const {
  if (LastSentMicros < 0) return 0;
  const bool busy = somethingToSay || StallLasts(nowMicros);
  return LastSentMicros + (busy ? BusyProgressMicros : IdleProgressMicros);
}

std::uint32_t FirstKeyToSend(std::uint32_t sent, bool reliable, std::uint32_t leastHeld) {
  return reliable ? sent : std::min(sent, leastHeld);
}
