// A machine's network figures, from a room over simulated links whose delay is known: the round
// trip is the link's there and back, the ticks played again are the game time played again
// counted in ticks (30 ms each at the menu's first speed), and what each receives is what the
// other sent it.
#include "online/network_stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace
