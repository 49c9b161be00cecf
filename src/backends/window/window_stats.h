#pragma once
// Counters the window keeps for benchmarks.
#include <cstdint>

// Frames presented so far.
std::uint64_t FramesPresented();
// Microseconds from the program's start to its first present; -1 before that.
std::int64_t FirstPresentMicros();
// The window calls this after every present of the screen at `version`.
void CountPresent(std::uint64_t version);
// A benchmark's function told of every present from now on (on the window thread); null: none.
void WatchPresents(void (*watch)(std::uint64_t version));
