// libFuzzer's entry for the server's HTTP request path: every input as the bytes of one
// connection, aborting on the first broken rule.
#include <cstdio>
#include <cstdlib>

#include "fuzz/http_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string broken = CheckHttpRequest(data, size);
  if (!broken.empty()) {
    std::fprintf(stderr, "orvan-fuzz-http: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
