// Every input the fuzz target keeps in its corpus (its seeds and anything it ever found), run
// through the same rules the fuzzer asserts, in every build of the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_check.h"

TEST(FuzzCorpus, EveryInputKeepsTheRules) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORVAN_FUZZ_CORPUS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    EXPECT_EQ(CheckOneInput(bytes.data(), bytes.size()), "") << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, 10);
}
