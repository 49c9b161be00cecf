/*
 * Builds a run's recording as one growing string: the header, a line for each key reached, then an
 * end line that closes it to later calls.
 */
#include "backends/page/page_recorder.h"

#include "recording/recording_file.h"

PageRecorder::PageRecorder(std::uint32_t seed, int width, int height)
    : Lines(RecordingHeader(seed, width, height)) {}

void PageRecorder::Reached(const ScriptedKey& key) {
  if (Over) return;
  ++Keys;
  Lines += ScriptLine(key) + "\n";
}

void PageRecorder::Ended(std::int64_t ms) {
  if (Over) return;
  Over = true;
  Lines += EndLine(ms);
}

std::string PageRecorder::TextEndingAt(std::int64_t ms) const {
  return Over ? Lines : Lines + EndLine(ms);
}
