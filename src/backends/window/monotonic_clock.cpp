/*
 * Reads and sleeps on the monotonic clock, converting between whole microseconds and a timespec's
 * two fields.
 */
#include "backends/window/monotonic_clock.h"

#include <time.h>

std::int64_t MonotonicMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

void SleepUntilMonotonic(std::int64_t deadlineMicros) {
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(deadlineMicros / 1'000'000);
  // A deadline of 2'500'000 us becomes 2 s and 500'000'000 ns.
  deadline.tv_nsec = static_cast<long>(deadlineMicros % 1'000'000) * 1'000;
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
}
