#pragma once
// Counters the window keeps for benchmarks.
#include <cstdint>

// Frames presented so far.
std::uint64_t FramesPresented();
// Microseconds from the program's start to its first present; -1 before that.
std::int64_t FirstPresentMicros();
// The window calls this after every present.
void CountPresent();
