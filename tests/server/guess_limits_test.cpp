// Guessing a room's code or a seat's token: token buckets per address (an IPv6 /64 is one) and
// for the whole server, which no timing of the attempts gets past, and which many addresses
// together do not multiply.
#include <gtest/gtest.h>

#include <boost/asio/ip/address.hpp>
#include <functional>
#include <string>
#include <vector>

#include "address_key.h"
#include "expected_notices.h"
#include "guess_limiter.h"
#include "rooms/room_code.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

using namespace std::chrono_literals;
using Clock = GuessLimiter::Clock;

const Clock::time_point Start = Clock::time_point{} + 24h;

// What a bucket allows at most over `span`: its burst and one each refill.
int MostIn(Clock::duration span, int burst, Clock::duration refill) {
  return burst + static_cast<int>(span / refill);
}

TEST(GuessLimiter, NoTimingGetsPastAnAddresssBucket) {
  struct Strategy {
    const char* Name;
    std::function<std::vector<Clock::duration>()> Times;  // of the attempts, from Start
  };
  const std::vector<Strategy> strategies{
      {"everything at once", [] { return std::vector<Clock::duration>(1000, 0s); }},
      {"19 at the start of each minute",
       [] {
         std::vector<Clock::duration> times;
         for (int minute = 0; minute < 60; ++minute) times.insert(times.end(), 19, minute * 1min);
         return times;
       }},
      {"two at each edge of each minute",
       [] {
         std::vector<Clock::duration> times;
         for (int minute = 1; minute <= 60; ++minute) {
           const Clock::duration edge = minute * 1min;
           for (Clock::duration at : {edge - 1ms, edge - 1ms, edge, edge}) times.push_back(at);
         }
         return times;
       }},
      {"one every 50 s",
       [] {
         std::vector<Clock::duration> times;
         for (auto at = 0s; at < 1h; at += 50s) times.push_back(at);
         return times;
       }},
  };
  for (const Strategy& each : strategies) {
    GuessLimiter limiter;
    int taken = 0;
    Clock::duration last{};
    for (Clock::duration at : each.Times()) {
      if (!limiter.AllowsToken("192.0.2.1", Start + at)) continue;
      limiter.FailedToken("192.0.2.1", Start + at);
      ++taken;
      last = at;
    }
    EXPECT_LE(taken, MostIn(last, limits::GuessBurst, limits::GuessRefill)) << each.Name;
    EXPECT_GT(taken, 0) << each.Name;
  }
  // Someone who mistypes now and then, slower than the refill, is never held up.
  GuessLimiter limiter;
  for (auto at = 0s; at < 1h; at += limits::GuessRefill + 1s) {
    EXPECT_TRUE(limiter.AllowsCode("192.0.2.1", Start + at));
    limiter.FailedCode("192.0.2.1", Start + at);
  }
}

TEST(GuessLimiter, ManyAddressesShareTheServersWrongCodes) {
  GuessLimiter limiter;
  int taken = 0;
  constexpr auto Span = 60s;
  Clock::time_point at;
  // A thousand addresses, each trying once, one after another over a minute.
  for (int i = 0; i < 1000; ++i) {
    at = Start + Span * i / 1000;
    const std::string address = "198.51." + std::to_string(i / 250) + "." + std::to_string(i % 250);
    if (!limiter.AllowsCode(address, at)) continue;
    limiter.FailedCode(address, at);
    ++taken;
  }
  EXPECT_LE(taken, MostIn(Span, limits::ServerGuessBurst, limits::ServerGuessRefill));
  EXPECT_GE(taken, limits::ServerGuessBurst);
  // A fresh address may not try a code now, but may still take its seat again by its token.
  EXPECT_FALSE(limiter.AllowsCode("203.0.113.9", at));
  EXPECT_TRUE(limiter.AllowsToken("203.0.113.9", at));
  // Wrong tokens count against their address alone.
  for (int i = 0; i < 100; ++i) limiter.FailedToken("203.0.113.10", at);
  EXPECT_FALSE(limiter.AllowsToken("203.0.113.10", at));
  EXPECT_TRUE(limiter.AllowsToken("203.0.113.11", at));
  // Once its bucket has filled again the server takes codes again.
  EXPECT_TRUE(limiter.AllowsCode("203.0.113.9", at + limits::ServerGuessRefill));
}

TEST(AddressKey, AnIpv6Slash64IsOneAddress) {
  struct Case {
    const char* Address;
    const char* Key;
  };
  const std::vector<Case> cases{
      {"192.0.2.7", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
      {"2001:db8:1:2:ffff:ffff:ffff:ffff", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(AddressKey(boost::asio::ip::make_address(each.Address)), each.Key) << each.Address;
  }
}

using GuessLimits = ServerTest;

// `count` joins with codes other than `room`'s, each from an address of its own (127.0.1.x).
void GuessWrongCodes(std::uint16_t port, const std::string& room, int count) {
  std::string wrong = room;
  for (int i = 1; i <= count; ++i) {
    wrong[0] = RoomCodeAlphabet[(RoomCodeAlphabet.find(room[0]) + i) % RoomCodeAlphabet.size()];
    TestClient guess(port, "127.0.1." + std::to_string(i));
    ASSERT_TRUE(guess.Connected());
    EXPECT_EQ(guess.Ask({RoomOp::Join, wrong}), Refused("no such room")) << i;
  }
}

TEST_F(GuessLimits, AddressesTogetherGuessNoFasterThanTheServerTakes) {
  RoomNotice welcome;
  auto host = Host(welcome);
  const auto start = Clock::now();
  GuessWrongCodes(Port(), welcome.Room, limits::ServerGuessBurst);
  // Another address that never guessed, with the right code: the server has taken all the
  // wrong codes it takes for now.
  TestClient late(Port(), "127.0.2.1");
  ASSERT_TRUE(late.Connected());
  const auto answer = late.Ask({RoomOp::Watch, welcome.Room});
  if (Clock::now() - start >= limits::ServerGuessRefill) {
    GTEST_SKIP() << "the guesses took longer than the server's bucket takes to refill one";
  }
  EXPECT_EQ(answer, Refused("too many attempts"));
  // The room plays on, and hosting is no guess.
  std::optional<RoomNotice> hosted;
  auto other = Member({RoomOp::Host, {}}, hosted);
  ASSERT_TRUE(hosted && hosted->Op == NoticeOp::Welcome);
  ASSERT_TRUE(host->SendBinary("Kstill"));
}

// An invite's key beside the right code is never a guess, nor refused for the guesses of others;
// a wrong key is a wrong code, and a code alone is counted as ever.
TEST_F(GuessLimits, AnInvitesKeyIsNoGuessAndAWrongOneIs) {
  RoomNotice welcome;
  auto host = Host(welcome);
  ASSERT_TRUE(LooksLikeSeatToken(welcome.Key)) << welcome.Key;
  std::string wrongKey = welcome.Key;
  wrongKey[0] = wrongKey[0] == '0' ? '1' : '0';
  const std::string guesser = "127.0.3.1";
  const auto start = Clock::now();
  for (int i = 1; i <= limits::GuessBurst; ++i) {
    TestClient guess(Port(), guesser);
    ASSERT_TRUE(guess.Connected());
    EXPECT_EQ(guess.Ask({RoomOp::Join, welcome.Room, {}, wrongKey}), Refused("no such room")) << i;
  }
  {
    TestClient alone(Port(), guesser);
    ASSERT_TRUE(alone.Connected());
    EXPECT_EQ(alone.Ask({RoomOp::Watch, welcome.Room}), Refused("too many attempts"));
  }
  // Others' wrong codes take the rest of what the server takes.
  GuessWrongCodes(Port(), welcome.Room, limits::ServerGuessBurst - limits::GuessBurst);
  TestClient typed(Port(), "127.0.2.1");
  ASSERT_TRUE(typed.Connected());
  const auto alone = typed.Ask({RoomOp::Watch, welcome.Room});
  const bool serverEmpty = Clock::now() - start < limits::ServerGuessRefill;
  if (serverEmpty) {
    EXPECT_EQ(alone, Refused("too many attempts"));
  }
  // With both buckets empty, the key opens the room to the guesser's address and to another.
  TestClient invited(Port(), guesser);
  ASSERT_TRUE(invited.Connected());
  EXPECT_EQ(Untokened(invited.Ask({RoomOp::Join, welcome.Room, {}, welcome.Key})),
            Welcome(welcome.Room, 2, {1, 2}));
  TestClient watcher(Port(), "127.0.2.2");
  ASSERT_TRUE(watcher.Connected());
  EXPECT_EQ(watcher.Ask({RoomOp::Watch, welcome.Room, {}, welcome.Key}),
            Welcome(welcome.Room, WatcherSeat, {1, 2}));
  if (!serverEmpty) GTEST_SKIP() << "the guesses took longer than the server's bucket refills";
}

}  // namespace
