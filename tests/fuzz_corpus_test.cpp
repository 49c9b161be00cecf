// Every input the fuzz target keeps in its corpus (its seeds, anything it ever found and the
// golden replays the build adds), run through the same rules the fuzzer asserts, in every build
// of the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/http_fuzz_check.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The runner's options, as tests/golden/replay.sh reads them: the file's first line.
std::string FirstLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

InputCheck Check(const std::string& input) {
  return CheckOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

}  // namespace

TEST(FuzzCorpus, EveryInputKeepsTheRules) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORVAN_FUZZ_CORPUS)) {
    EXPECT_EQ(Check(ReadFile(entry.path())).Broken, "") << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, 10);
}

// The fuzzer starts from every whole game the golden replays play, as they are today: each one
// is in the corpus with its options as the command line, and is played, not refused.
TEST(FuzzCorpus, HoldsEveryGoldenReplayAsItIsPlayed) {
  int replays = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORVAN_GOLDEN_DIR)) {
    if (entry.path().extension() != ".keys") continue;
    const std::string name = entry.path().stem().string();
    std::filesystem::path options = entry.path();
    options.replace_extension(".args");
    const std::string input =
        ReadFile(std::filesystem::path(ORVAN_FUZZ_CORPUS) / ("golden-" + name));
    EXPECT_EQ(input, FirstLine(options) + "\n" + ReadFile(entry.path())) << name;
    const InputCheck check = Check(input);
    EXPECT_FALSE(check.Refused) << name;
    EXPECT_EQ(check.Broken, "") << name;
    ++replays;
  }
  EXPECT_GE(replays, 6);
}

// The server's HTTP request path starts from its own seeds: requests, upgrades and the first
// WebSocket frames after them.
TEST(FuzzCorpus, EveryHttpSeedKeepsTheServersRules) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ORVAN_HTTP_CORPUS)) {
    const std::string input = ReadFile(entry.path());
    EXPECT_EQ(CheckHttpRequest(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
              "")
        << entry.path();
    ++inputs;
  }
  EXPECT_GE(inputs, 5);
}
