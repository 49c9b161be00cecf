// libFuzzer's entry for the recording reader alone: every input as a file's bytes, aborting on
// the first broken rule. Run it with a bound on memory, e.g. -malloc_limit_mb=64.
#include <cstdio>
#include <cstdlib>

#include "fuzz/recording_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = CheckRecordingBytes(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "orvan-fuzz-recording: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
