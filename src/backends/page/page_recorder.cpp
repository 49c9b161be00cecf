#include "backends/page/page_recorder.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace {

// Each run's recording has a file of its own in the page's memory; no run writes another's.
std::uint64_t RunsRecorded = 0;

}  // namespace

PageRecorder::PageRecorder(std::uint32_t seed, int width, int height)
    : Path("/tmp/orvan-run-" + std::to_string(++RunsRecorded) + ".txt") {
  std::string error;
  File = RecordingFile::Create(Path, seed, width, height, error);
}

PageRecorder::~PageRecorder() {
  File.reset();
  unlink(Path.c_str());
}

void PageRecorder::Reached(const ScriptedKey& key) {
  ++Keys;
  if (File) File->WriteKey(key);
}

void PageRecorder::Ended(std::int64_t ms) {
  if (File) File->WriteEnd(ms);
}

std::string PageRecorder::Text() const {
  std::ifstream file(Path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
