#pragma once
// Key-to-screen latency: from a steering key entering the window to the first presented frame
// that shows the worm's new heading.
#include <cstdint>
#include <mutex>
#include <vector>

#include "timing_probe.h"

struct PresentRecord {
  std::uint64_t ScreenVersion;
  std::int64_t Micros;  // on the backend's clock
};

// Window thread notes each present; any thread takes them.
class PresentLog {
 public:
  void Note(PresentRecord record);
  std::vector<PresentRecord> Take();

 private:
  std::mutex Lock;
  std::vector<PresentRecord> Records;
};

// For each key pressed at `pressMicros` during play: the first tick after it whose heading
// differs from the heading before it, and the first present after that tick of its screen or a
// later one. Keys that changed nothing (a turn straight back, the heading it had) or that met a
// menu or a result on the way count no latency.
std::vector<double> KeyToScreenMs(const std::vector<std::int64_t>& pressMicros,
                                  const std::vector<WaitRecord>& waits,
                                  const std::vector<PresentRecord>& presents);
