// The merged stream: keys of every seat in one order every machine agrees on, each seat's keys
// taken once and only in order, and the moments up to which they are final.
#include "online/key_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keeps the order it is given and sorts nothing, so a test can hand Add keys that run backwards in
// time.
std::vector<TimedKey> Keys(const std::vector<std::pair<std::int64_t, char>>& keys) {
  std::vector<TimedKey> timed;
  for (const auto& [at, c] : keys)
    timed.push_back({at, PcKey::Character(static_cast<std::uint8_t>(c))});
  return timed;
}

// Writes each key as moment:seat and character, so seat 3's 'b' at 20 reads "20:3b". The range
// leaves out `after` and takes in `through`; -1 therefore starts from moment 0.
std::string Merged(const KeyStream& stream, std::int64_t after, std::int64_t through) {
  std::string merged;
  for (const SeatedKey& key : stream.Between(after, through)) {
    merged += std::to_string(key.AtMs) + ":" + std::to_string(key.Seat) +
              static_cast<char>(key.Key.Char) + " ";
  }
  return merged;
}

TEST(KeyStream, KeysMergeByMomentThenSeatThenAsTyped) {
  KeyStream stream;
  // Seats are added as 3, 1, 2, so the merged order cannot come from the order of the calls.
  ASSERT_TRUE(stream.Add(3, 0, Keys({{10, 'a'}, {20, 'b'}, {20, 'c'}})));
  ASSERT_TRUE(stream.Add(1, 0, Keys({{20, 'x'}, {30, 'y'}})));
  ASSERT_TRUE(stream.Add(2, 0, Keys({{10, 'm'}})));
  EXPECT_EQ(Merged(stream, -1, 100), "10:2m 10:3a 20:1x 20:3b 20:3c 30:1y ");
  EXPECT_EQ(Merged(stream, 10, 20), "20:1x 20:3b 20:3c ") << "after 10, through 20";
}

TEST(KeyStream, KeysComeOnceAndInOrder) {
  KeyStream stream;
  ASSERT_TRUE(stream.Add(2, 0, Keys({{10, 'a'}, {20, 'b'}})));
  // Taking the value also resets it; without this call the later check would still see 10 instead
  // of 30.
  EXPECT_EQ(stream.TakeEarliestAdded(), 10);
  // The second argument is the number of the batch's first key, counted from 0 within its seat.
  // Here 'b' is number 1 again and 'c' is the new number 2, so the next batch may start at 3 at
  // the latest, and 5 leaves a gap.
  EXPECT_TRUE(stream.Add(2, 1, Keys({{20, 'b'}, {30, 'c'}}))) << "again over a lossy link";
  EXPECT_EQ(stream.Count(2), 3u);
  EXPECT_EQ(stream.TakeEarliestAdded(), 30) << "only the new key is new";
  EXPECT_FALSE(stream.Add(2, 5, Keys({{50, 'e'}}))) << "after a gap";
  EXPECT_FALSE(stream.Add(2, 2, Keys({{30, 'z'}}))) << "a key held already, changed";
  EXPECT_FALSE(stream.Add(2, 3, Keys({{25, 'd'}}))) << "earlier than the key before";
  stream.Confirm(2, 40);
  EXPECT_FALSE(stream.Add(2, 3, Keys({{40, 'd'}}))) << "at a moment its seat confirmed";
  EXPECT_TRUE(stream.Add(2, 3, Keys({{41, 'd'}})));
  EXPECT_EQ(stream.Count(2), 4u);
}

TEST(KeyStream, KeysAreFinalUpToTheLeastConfirmedSeatPresent) {
  KeyStream stream;
  stream.Confirm(1, 100);
  stream.Confirm(2, 60);
  stream.Confirm(2, 50);  // moments only grow
  // The flags are indexed by seat, with entry 0 unused. The answer is the least moment among the
  // seats marked present: 60 from 100 and 60.
  EXPECT_EQ(stream.ConfirmedByAll({false, true, true, false}), 60);
  EXPECT_EQ(stream.ConfirmedByAll({false, true, false, false}), 100);
  EXPECT_EQ(stream.ConfirmedByAll({false, true, true, true}), -1) << "seat 3 confirmed nothing";
  stream.Close(3);
  EXPECT_EQ(stream.ConfirmedByAll({false, true, true, true}), 60) << "seat 3 left";
}

TEST(KeyStream, APacketCarriesASeatsKeysFromANumberOn) {
  KeyStream stream;
  std::vector<std::pair<std::int64_t, char>> many;
  // Key number i is typed at moment i, so the moment of the first key returned shows which number
  // From started at.
  for (int i = 0; i < 100; ++i) many.emplace_back(i, 'k');
  ASSERT_TRUE(stream.Add(1, 0, Keys(many)));
  EXPECT_EQ(stream.From(1, 0).size(), MaxPacketKeys);
  EXPECT_EQ(stream.From(1, 90).size(), 10u);
  EXPECT_EQ(stream.From(1, 90).front().AtMs, 90);
  EXPECT_TRUE(stream.From(1, 100).empty());
}

}  // namespace
