// What each seat's key does in a room's game, as a table written from the players' key blocks
// (player 1: keypad digits, + -; player 2: Q W E / A D / Z X C, T R; player 3: U I O / J L /
// N M ,, [ P).
#include "online/seat_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(SeatKeys, EachSeatSteersAndColoursOnlyItsOwnWormInPlay) {
  struct Case {
    int Seat;
    char Typed;
    char Expected;  // 0: left out
  };
  const Case cases[] = {
      {1, '8', '8'}, {1, 'w', '8'}, {1, 'I', '8'}, {1, 't', '+'}, {1, 'P', '-'},      {2, '8', 'w'},
      {2, '7', 'q'}, {2, 'u', 'q'}, {2, 'c', 'c'}, {2, ',', 'c'}, {2, '+', 't'},      {2, '-', 'r'},
      {2, '[', 't'}, {3, '4', 'j'}, {3, 'a', 'j'}, {3, 'e', 'o'}, {3, 'R', 'p'},      {3, '+', '['},
      {2, 27, 27},   {3, 27, 27},   {1, 27, 27},   {2, 's', 0},   {2, 'q' - 32, 'q'}, {1, 'Q', '7'},
      {2, 13, 0},    {1, 13, 0},    {2, '*', 0},   {1, '5', 0},
  };
  for (const Case& c : cases) {
    const auto key = SeatKey(c.Seat, PcKey::Character(static_cast<std::uint8_t>(c.Typed)), true);
    if (c.Expected == 0) {
      EXPECT_FALSE(key) << "seat " << c.Seat << " typing " << c.Typed;
    } else {
      ASSERT_TRUE(key) << "seat " << c.Seat << " typing " << c.Typed;
      EXPECT_EQ(key->Char, static_cast<std::uint8_t>(c.Expected))
          << "seat " << c.Seat << " typing " << c.Typed;
    }
  }
}

TEST(SeatKeys, WhileTheProgramWaitsOnlyTheHostsKeysCount) {
  for (char typed : {'s', 'q', '+', '*', '\r', '7', '\x1b'}) {
    const PcKey key = PcKey::Character(static_cast<std::uint8_t>(typed));
    const auto host = SeatKey(HostSeat, key, false);
    ASSERT_TRUE(host) << typed;
    EXPECT_EQ(host->Char, key.Char);
    EXPECT_FALSE(SeatKey(2, key, false)) << typed;
    EXPECT_FALSE(SeatKey(3, key, false)) << typed;
  }
  const auto pageDown = SeatKey(HostSeat, PcKey::WithScan(81), false);
  ASSERT_TRUE(pageDown);
  EXPECT_TRUE(pageDown->Extended) << "the host's menu takes any key, as at one keyboard";
}

TEST(SeatKeys, WatchersAndSeatsBeyondThePlayersTypeNothing) {
  for (int seat : {WatcherSeat, 4, -1}) {
    for (bool inPlay : {true, false}) {
      EXPECT_FALSE(SeatKey(seat, PcKey::Character('8'), inPlay)) << seat;
      EXPECT_FALSE(SeatKey(seat, PcKey::Character(27), inPlay)) << seat;
    }
  }
  EXPECT_FALSE(SeatKey(2, PcKey::WithScan(81), true))
      << "a key without a character would reach the game as its scan code (81 is Q)";
}

}  // namespace
