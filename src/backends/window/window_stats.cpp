/*
 * Counts presents in atomics, which the functions here read and write without a lock; the first
 * present also fixes its distance from program start.
 */
#include "backends/window/window_stats.h"

#include <atomic>
#include <chrono>

namespace {

// Set while the program is loaded, before main runs.
const auto ProgramStart = std::chrono::steady_clock::now();
std::atomic<std::uint64_t> Presents{0};
std::atomic<std::int64_t> FirstPresent{-1};
std::atomic<void (*)(std::uint64_t)> Watch{nullptr};

}  // namespace

std::uint64_t FramesPresented() {
  return Presents;
}

std::int64_t FirstPresentMicros() {
  return FirstPresent;
}

void WatchPresents(void (*watch)(std::uint64_t version)) {
  Watch = watch;
}

void CountPresent(std::uint64_t version) {
  if (auto* watch = Watch.load()) watch(version);
  // The value before the increment is tested, so only the first present stores its time.
  if (Presents++ > 0) return;
  const auto elapsed = std::chrono::steady_clock::now() - ProgramStart;
  FirstPresent = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}
