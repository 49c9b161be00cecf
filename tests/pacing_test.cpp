// Pacing without any program running: the lead over the others' confirmations allowed before a
// hold, holding and going on, catching up, slowing a millisecond a tick to let the others come
// level, the input delay and a guest's head start, each as the design's figures give them.
#include "online/pacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::int64_t Now = 10'000'000;

// Another seat heard at `Now` with its clock at `clockMs`, over a link of `roundTripMicros`.
PeerProtocol Other(std::int64_t roundTripMicros, std::int64_t clockMs, bool waiting = false) {
  PeerProtocol peer;
  if (roundTripMicros > 0) peer.TakeRoundTrip(roundTripMicros);
  Packet packet;
  packet.SentMicros = 1;
  packet.ClockMs = clockMs;
  packet.Waiting = waiting;
  peer.TakeProgress(packet, Now - roundTripMicros / 2);  // its clock now reads `clockMs`
  return peer;
}

OtherSeats View(const std::vector<PeerProtocol>& peers) {
  OtherSeats others;
  for (const PeerProtocol& peer : peers) others.push_back(&peer);
  return others;
}

// The lead allowed is a round trip, a quiet message's 100 ms and twice the spread of the
// slowest other, at least 0.5 s and at most 1 s.
TEST(Pacing, TheLeadAllowedGrowsWithTheSlowestLinkUpToTwiceTheBase) {
  struct Case {
    std::vector<std::int64_t> RoundTripsMicros;
    std::int64_t HoldAfterMs;
  };
  for (const Case& c : {Case{{}, 500}, Case{{100'000}, 500}, Case{{20'000, 600'000}, 700},
                        Case{{2'000'000}, 1000}}) {
    std::vector<PeerProtocol> peers;
    for (const std::int64_t rt : c.RoundTripsMicros) peers.push_back(Other(rt, 0));
    EXPECT_EQ(Pacing(false, 500).HoldAfterMs(View(peers)), c.HoldAfterMs)
        << c.RoundTripsMicros.size();
  }
  PeerProtocol jittery;
  for (int i = 0; i < 100; ++i) jittery.TakeRoundTrip(i % 2 == 0 ? 400'000 : 600'000);
  const std::int64_t expected =
      (jittery.RoundTripMicros() + 100'000) / 1000 + 2 * jittery.SpreadMs();
  EXPECT_GT(jittery.SpreadMs(), 50);
  EXPECT_EQ(Pacing(false, 500).HoldAfterMs({&jittery}), expected);
}

TEST(Pacing, APlayerHoldsPastItsLeadAWatcherPastTheConfirmedMoment) {
  struct Case {
    bool Watcher;
    std::int64_t DueMs, ConfirmedMs;
    bool Holds;
  };
  for (const Case& c : {Case{false, 1500, 1000, false}, Case{false, 1501, 1000, true},
                        Case{true, 1000, 1000, false}, Case{true, 1001, 1000, true}}) {
    EXPECT_EQ(Pacing(c.Watcher, 500).MustHold(c.DueMs, c.ConfirmedMs, {}), c.Holds)
        << (c.Watcher ? "watcher " : "player ") << c.DueMs << " over " << c.ConfirmedMs;
  }
}

// After a hold, real time keeps step from the moment it goes on: a player's next tick is due a
// tick after now, a watcher's 150 ms later still, trailing the players.
TEST(Pacing, GoingOnAfterAHoldKeepsStepFromNowAndAWatcherTrails) {
  for (const bool watcher : {false, true}) {
    Pacing pacing(watcher, 500);
    pacing.KeepStepFrom(0, 0);
    EXPECT_FALSE(pacing.Release(1000, Now)) << "not holding";
    pacing.Hold();
    EXPECT_TRUE(pacing.Held());
    EXPECT_TRUE(pacing.Release(1000, Now));
    EXPECT_FALSE(pacing.Held());
    EXPECT_EQ(pacing.RealAt(1010), Now + 10'000 + (watcher ? 150'000 : 0));
  }
}

// Behind the others' confirmed moments a player's tick is due at once; a watcher catches up
// only 300 ms or more behind; a machine alone keeps real time.
TEST(Pacing, BehindTheConfirmedMomentsItCatchesUpAtOnce) {
  struct Case {
    const char* Name;
    bool Watcher;
    bool Alone;
    std::int64_t ConfirmedMs;
    bool CatchesUp;
  };
  const PeerProtocol other = Other(0, 0);
  for (const Case& c : {Case{"player behind", false, false, 1000, true},
                        Case{"player level", false, false, 999, false},
                        Case{"watcher 299 behind", true, false, 1299, false},
                        Case{"watcher 300 behind", true, false, 1300, true},
                        Case{"alone", false, true, 5000, false}}) {
    Pacing pacing(c.Watcher, 500);
    pacing.KeepStepFrom(1000, Now + 200'000);  // due 0.2 s from now
    pacing.CatchUp(1000, c.ConfirmedMs, c.Alone ? OtherSeats{} : OtherSeats{&other}, Now);
    EXPECT_EQ(pacing.RealAt(1000), c.CatchesUp ? Now : Now + 200'000) << c.Name;
  }
}

// It gives up a millisecond a tick when more than 40 ms ahead of the furthest other in play,
// or more than 100 ms ahead of the one furthest behind; a waiting other does not count.
TEST(Pacing, ItSlowsWhenAheadOfTheFurthestOrFarAheadOfTheOneBehind) {
  struct Case {
    std::vector<std::int64_t> ClocksMs;
    bool Waiting;
    bool Slows;
  };
  for (const Case& c : {Case{{1000}, false, false}, Case{{960}, false, false},
                        Case{{959}, false, true}, Case{{1000, 900}, false, false},
                        Case{{1000, 899}, false, true}, Case{{500}, true, false}}) {
    std::vector<PeerProtocol> peers;
    for (const std::int64_t clock : c.ClocksMs) peers.push_back(Other(0, clock, c.Waiting));
    EXPECT_EQ(Pacing(false, 500).RunsAhead(1000, View(peers), Now), c.Slows)
        << ::testing::PrintToString(c.ClocksMs);
  }
}

// Playing through the past at once, a machine is in the present once it has heard every other
// live and is less than 300 ms behind the furthest.
TEST(Pacing, APresentWithin300MsOfTheFurthestAndEveryOtherHeard) {
  const PeerProtocol ahead = Other(0, 1300);
  const PeerProtocol level = Other(0, 1000);
  const PeerProtocol unheard;
  EXPECT_TRUE(Pacing::ReachedPresent(1001, {&ahead, &level}, Now));
  EXPECT_FALSE(Pacing::ReachedPresent(1000, {&ahead, &level}, Now));
  EXPECT_FALSE(Pacing::ReachedPresent(2000, {&level, &unheard}, Now));
  EXPECT_TRUE(Pacing::ReachedPresent(0, {}, Now)) << "alone";
}

// A fixed delay is what it says; "auto" is half the longest round trip and 20 ms, at most 150,
// and nothing until a round trip is measured.
TEST(Pacing, InputDelayFixedOrFromTheLongestRoundTrip) {
  struct Case {
    InputDelay Delay;
    std::vector<std::int64_t> RoundTripsMicros;
    std::int64_t Ms;
  };
  for (const Case& c : {Case{{80, false}, {300'000}, 80}, Case{{0, true}, {}, 0},
                        Case{{0, true}, {0}, 0}, Case{{0, true}, {100'000, 40'000}, 70},
                        Case{{0, true}, {99'001}, 70}, Case{{0, true}, {300'000}, 150}}) {
    std::vector<PeerProtocol> peers;
    for (const std::int64_t rt : c.RoundTripsMicros) peers.push_back(Other(rt, 0));
    EXPECT_EQ(InputDelayMs(c.Delay, View(peers)), c.Ms)
        << (c.Delay.Automatic ? "auto " : "fixed ") << ::testing::PrintToString(c.RoundTripsMicros);
  }
}

TEST(Pacing, AGuestStartsHalfTheHostsRoundTripOnAtMostHalfTheLead) {
  EXPECT_EQ(HostsHeadStartMicros(Other(200'000, 0), 500), 100'000);
  EXPECT_EQ(HostsHeadStartMicros(Other(2'000'000, 0), 500), 250'000);
}

}  // namespace
