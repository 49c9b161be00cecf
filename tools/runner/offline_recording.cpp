/*
 * Start hangs a key recorder in the run's options and settles the seed; Finish, called after the
 * run with the same options, needs both to build the recording.
 */
#include "runner/offline_recording.h"

#include "backends/shared/time_of_day.h"
#include "recording/recording_file.h"

void OfflineRecording::Start(HeadlessOptions& options) {
  if (!options.Seed) options.Seed = PackedTimeOfDay();
  // The options now point into this object, so it must outlive the run.
  options.Recorder = &Lines;
}

std::vector<std::uint8_t> OfflineRecording::Finish(const HeadlessOptions& options,
                                                   const RunOutcome& outcome) {
  Lines.Ended(outcome.TimeMs);
  const std::string text =
      RecordingHeader(*options.Seed, options.Width, options.Height) + Lines.Lines();
  return {text.begin(), text.end()};
}
