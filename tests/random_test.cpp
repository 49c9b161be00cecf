// The random generator's exact sequence and range, and the seed it takes from the time of day.
#include "services/random.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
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

// Hours, minutes, seconds and hundredths from the high byte down, in the local time zone (UTC
// here), as written by hand from the moments' clock readings.
TEST(RandomNumbers, SeedPacksTheTimeOfDay) {
  const char* zone = std::getenv("TZ");
  const std::string savedZone = zone != nullptr ? zone : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct Moment {
    std::int64_t MsSinceEpoch;
    std::uint32_t Packed;
  };
  const Moment moments[] = {
      {0, 0x00000000u},                      // 1970-01-01 00:00:00.000
      {49'530'256, 0x0D2D1E19u},             // 13:45:30.256
      {86'399'999, 0x173B3B63u},             // 23:59:59.999: the largest of a day
      {1'798'761'600'009, 0x00000000u},      // 2027-01-01 00:00:00.009: below a hundredth
      {1'798'848'000'000 - 10, 0x173B3B63u}  // the last hundredth of that day
  };
  for (const Moment& moment : moments) {
    const std::chrono::system_clock::time_point at{std::chrono::milliseconds(moment.MsSinceEpoch)};
    EXPECT_EQ(PackTimeOfDay(at), moment.Packed) << moment.MsSinceEpoch << " ms";
  }
  // Now: between two readings around it, unless midnight passed between them.
  const std::uint32_t before = PackTimeOfDay(std::chrono::system_clock::now());
  const std::uint32_t packed = PackedTimeOfDay();
  const std::uint32_t after = PackTimeOfDay(std::chrono::system_clock::now());
  if (after >= before) {
    EXPECT_LE(before, packed);
    EXPECT_LE(packed, after);
  }
  if (zone != nullptr) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}
