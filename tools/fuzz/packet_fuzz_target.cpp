// libFuzzer's entry for the online packet: every input as one packet from another machine,
// aborting on the first broken rule.
#include <cstdio>
#include <cstdlib>

#include "fuzz/packet_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = CheckPacket(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "orvan-fuzz-packet: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
