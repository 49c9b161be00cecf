#pragma once
// --record without a room: every key that reached the program, the script's and the computer
// players', as a recording with the run's seed and size, so it replays without any bot.
#include <cstdint>
#include <vector>

#include "backends/headless/headless_run.h"
#include "recording/key_recorder.h"

class OfflineRecording {
 public:
  // Records the run `options` describe; a run seeded by the time of day gets that seed now, so
  // the recording can name it.
  void Start(HeadlessOptions& options);
  std::vector<std::uint8_t> Finish(const HeadlessOptions& options, const RunOutcome& outcome);

 private:
  KeptLines Lines;
};
