#pragma once
// The window backend's clock: the kernel's monotonic clock, on which waits sleep to an absolute
// deadline. A sleep to a deadline ends 10-50 us late as a rule (with 1 us timer slack), however
// long the wait, and costs nothing while it sleeps.
#include <cstdint>

// Microseconds on CLOCK_MONOTONIC.
std::int64_t MonotonicMicros();
// Sleeps until MonotonicMicros() reaches `deadlineMicros`, or returns at once when it has; a
// signal caught meanwhile ends the sleep early.
void SleepUntilMonotonic(std::int64_t deadlineMicros);
