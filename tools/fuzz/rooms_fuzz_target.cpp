// libFuzzer's entry for the rooms' text messages: every input as one message, aborting on the
// first broken rule.
#include <cstdio>
#include <cstdlib>

#include "fuzz/rooms_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = CheckRoomMessage(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "orvan-fuzz-rooms: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
