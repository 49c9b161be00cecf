// libFuzzer's entry: every input through orvan-headless, aborting on the first broken rule.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = CheckOneInput(data, size).Broken;
  if (!broken.empty()) {
    std::fprintf(stderr, "orvan-fuzz: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
