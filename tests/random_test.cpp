// The random generator's exact sequence and range, and the seed it takes from the time of day.
#include "services/random.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

#include "backends/shared/time_of_day.h"

// Every game's headings, starting points and colours follow from this sequence: the state goes
// 1234 -> 1234 * 134775813 + 1 (mod 2^32) -> ..., and Random(n) is (state * n) >> 32. A draw of
// 2^32 - 1 shows the state less one.
TEST(RandomNumbers, FollowTheGeneratorsSequenceForASeed) {
  struct Draw {
    std::uint32_t N;
    std::uint32_t Expected;
  };
  const Draw draws[] = {{0xFFFFFFFFu, 3104595994u},
                        {0xFFFFFFFFu, 3617836167u},
                        {9, 2},
                        {540, 1},
                        {380, 117},
                        {15, 1},
                        {15, 10},
                        {2, 1}};
  SeedRandom(1234);
  for (const Draw& draw : draws) EXPECT_EQ(Random(draw.N), draw.Expected) << "of " << draw.N;
  EXPECT_EQ(Random(0), 0u);
}

TEST(RandomNumbers, StayBelowTheLimitAndRepeatForASeed) {
  SeedRandom(1234);
  std::array<int, 9> seen{};
  std::vector<std::uint32_t> first;
  for (int i = 0; i < 900; ++i) {
    const std::uint32_t r = Random(9);
    ASSERT_LT(r, 9u);
    ++seen[r];
    first.push_back(r);
  }
  for (int count : seen) EXPECT_GT(count, 50);
  SeedRandom(1234);
  for (std::uint32_t r : first) EXPECT_EQ(Random(9), r);
}

// Hours, minutes, seconds and hundredths from the high byte down, so the seed grows through the
// day: read between two clock readings it lies between them.
TEST(RandomNumbers, SeedPacksTheTimeOfDay) {
  const auto packedAt = [](std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const auto hundredths = static_cast<std::uint32_t>(ms % 1000 / 10);
    return std::array<std::uint32_t, 4>{static_cast<std::uint32_t>(parts.tm_hour),
                                        static_cast<std::uint32_t>(parts.tm_min),
                                        static_cast<std::uint32_t>(parts.tm_sec), hundredths};
  };
  const auto before = packedAt(std::chrono::system_clock::now());
  const std::uint32_t packed = PackedTimeOfDay();
  const auto after = packedAt(std::chrono::system_clock::now());
  const std::array<std::uint32_t, 4> read = {packed >> 24, packed >> 16 & 0xFF, packed >> 8 & 0xFF,
                                             packed & 0xFF};
  if (after < before) GTEST_SKIP() << "midnight passed between the readings";
  EXPECT_LE(before, read);
  EXPECT_LE(read, after);
}
