// A machine's network figures, from a room over simulated links whose delay is known: the round
// trip is the link's there and back, the ticks played again are the game time played again
// counted in ticks (30 ms each at the menu's first speed), and what each receives is what the
// other sent it. The lines that show them are checked against lines written out by hand.
#include "online/network_stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "backends/shared/network_stats_line.h"
#include "support/room_simulation.h"

namespace {

TEST(NetworkStats, FiguresAgreeWithTheLinkAndTheGame) {
  std::vector<SimulatedPeer> peers(2);
  peers[0].Seat = 1;
  peers[1].Seat = 2;
  peers[0].Keys = Typing(100, 10, "+s ");
  for (const auto& key : Typing(1500, 300, "4646")) peers[0].Keys.push_back(key);
  for (const auto& key : Typing(1650, 300, "adad")) peers[1].Keys.push_back(key);
  for (const auto& key : Typing(5000, 1000, "\x1b\rq")) peers[0].Keys.push_back(key);
  const LinkConditions link{"40 ms", 40'000};
  const RoomResult room = SimulateRoom(peers, link, 4242, 3);
  ASSERT_FALSE(room.TimedOut);
  int goingsBack = 0;
  for (std::size_t i = 0; i < room.Peers.size(); ++i) {
    const PeerResult& peer = room.Peers[i];
    const PeerResult& other = room.Peers[1 - i];
    const NetworkStats& stats = peer.Network;
    std::printf("seat %zu: %d goings back, %lld ticks and %lld ms played again\n", i + 1,
                stats.Counts.Rollbacks, static_cast<long long>(stats.Counts.TicksPlayedAgain),
                static_cast<long long>(stats.Counts.RolledBackMs));
    ASSERT_EQ(stats.Others.size(), 1u) << "seat " << i + 1;
    EXPECT_EQ(stats.Others[0].Seat, static_cast<int>(2 - i));
    EXPECT_NEAR(stats.Others[0].RoundTripMicros, 2 * link.DelayMicros, 1000) << i + 1;
    EXPECT_EQ(stats.Counts.Rollbacks, peer.Stats.Rollbacks);
    goingsBack += stats.Counts.Rollbacks;
    EXPECT_NEAR(stats.Counts.TicksPlayedAgain * 30, stats.Counts.RolledBackMs,
                30 * stats.Counts.Rollbacks)
        << i + 1;
    // All the other sent, but its last messages, on their way as this program ended.
    EXPECT_LE(stats.Counts.BytesReceived, other.Stats.BytesSent) << i + 1;
    EXPECT_GE(stats.Counts.BytesReceived,
              other.Stats.BytesSent - 3 * other.Stats.BytesSent / other.Stats.PacketsSent)
        << i + 1;
  }
  EXPECT_GT(goingsBack, 0) << "the keys of one came late on the other";
}

// Two seconds apart: 1 going back and 3,000 bytes sent more make 0.5 and 1,500 a second.
TEST(NetworkStats, LinesSayTheFiguresOverTheSpan) {
  NetworkStats from;
  from.AtMicros = 1'000'000;
  from.Counts.Rollbacks = 4;
  from.Counts.TicksPlayedAgain = 10;
  from.Counts.BytesSent = 1'000;
  from.Counts.BytesReceived = 2'000;
  NetworkStats now = from;
  now.AtMicros = 3'000'000;
  now.Counts.Rollbacks = 5;
  now.Counts.TicksPlayedAgain = 14;
  now.Counts.BytesSent = 4'000;
  now.Counts.BytesReceived = 8'000;
  now.Others = {{2, 48'200, 12}, {3, 80'600, -5}};
  const NetworkRates rates = RatesBetween(from, now);
  EXPECT_EQ(StatsLine("at 3.0 s", now, rates),
            "stats at 3.0 s: seat 2 round trip 48.2 ms, 12 ms ahead; seat 3 round trip 80.6 ms, "
            "5 ms behind; a second: 0.5 goings back, 2.0 ticks played again, 1500 bytes sent, "
            "3000 received");
  const std::string line = ShortStatsLine(now, rates);
  EXPECT_EQ(line, "h2 48 ms +12 | h3 81 ms -5 | zpet 0.5/s | ven 1.5 sem 3.0 kB/s");
  EXPECT_LE(line.size(), 80u) << "the window's line under the screen holds 80 characters";
  now.Others = {{1, 0, 0}};
  EXPECT_EQ(ShortStatsLine(now, rates), "h1 0 ms 0 | zpet 0.5/s | ven 1.5 sem 3.0 kB/s");
}

}  // namespace
