// The protocol with another seat's machine, without any program running: which of its messages
// tell where it is, where its game is meanwhile, the round trips and their spread, a stall, the
// send clock past an earlier holder's, when the next message is owed and which keys it carries.
#include "online/peer_protocol.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "online/send_cadence.h"

namespace {

Packet Progress(std::int64_t sentMicros, std::int64_t clockMs, bool waiting) {
  Packet packet;
  packet.SentMicros = sentMicros;
  packet.ClockMs = clockMs;
  packet.Waiting = waiting;
  return packet;
}

// Messages as they come (copies, one overtaken on the way): only one sent after the last taken
// tells where the sender is; its clock then moves on by the time since it came and half the
// round trip, unless it waits for a key.
TEST(PeerProtocol, OnlyANewerMessageTellsWhereItIsAndItsClockMovesOnWhilePlaying) {
  struct Arrival {
    std::int64_t SentMicros, ClockMs;
    bool Waiting;
    std::int64_t HeardMicros;
    bool Taken;
    std::int64_t ClockAt1sMs;  // its clock as this machine reads it at 1 s of real time
  };
  PeerProtocol peer;
  EXPECT_FALSE(peer.Heard());
  EXPECT_EQ(peer.EchoAt(1'000'000).SentMicros, -1) << "nothing heard, nothing to echo";
  const std::vector<Arrival> arrivals = {
      {500'000, 400, false, 600'000, true, 800},   // 400 ms of clock, 400 ms since
      {500'000, 400, false, 650'000, false, 800},  // the same again: changes nothing
      {450'000, 300, false, 700'000, false, 800},  // an older one, overtaken on the way
      {700'000, 650, false, 900'000, true, 750},
      {800'000, 700, true, 950'000, true, 700},  // waiting: its clock stands
  };
  for (const Arrival& a : arrivals) {
    SCOPED_TRACE("sent at " + std::to_string(a.SentMicros));
    EXPECT_EQ(peer.TakeProgress(Progress(a.SentMicros, a.ClockMs, a.Waiting), a.HeardMicros),
              a.Taken);
    EXPECT_EQ(peer.ClockNowMs(1'000'000), a.ClockAt1sMs);
    EXPECT_EQ(peer.Playing(), !a.Waiting);
  }
  const Echo echo = peer.EchoAt(1'000'000);
  EXPECT_EQ(echo.SentMicros, 800'000);
  EXPECT_EQ(echo.HeldMicros, 50'000u) << "it came at 950 ms";
}

TEST(PeerProtocol, HalfTheRoundTripIsTheWayHere) {
  PeerProtocol peer;
  peer.TakeRoundTrip(200'000);
  ASSERT_TRUE(peer.TakeProgress(Progress(1, 1000, false), 5'000'000));
  EXPECT_EQ(peer.ClockNowMs(5'000'000), 1100) << "sent 100 ms before it came";
}

// Steady samples are the round trip, with no spread; samples that stray by 40 ms either way
// have a round trip between them and a spread near 40 ms; one 100 ms over the usual is a
// link's own jitter, one more is a message lost and sent again.
TEST(PeerProtocol, RoundTripsSpreadsAndStalls) {
  PeerProtocol steady;
  for (int i = 0; i < 50; ++i) EXPECT_FALSE(steady.TakeRoundTrip(80'000));
  EXPECT_EQ(steady.RoundTripMicros(), 80'000);
  EXPECT_EQ(steady.SpreadMs(), 0);
  EXPECT_FALSE(steady.TakeRoundTrip(180'000)) << "100 ms over: jitter";
  PeerProtocol stalled;
  stalled.TakeRoundTrip(80'000);
  EXPECT_TRUE(stalled.TakeRoundTrip(180'001)) << "more than 100 ms over: a stall";

  PeerProtocol jittery;
  for (int i = 0; i < 200; ++i) jittery.TakeRoundTrip(i % 2 == 0 ? 60'000 : 140'000);
  EXPECT_GT(jittery.RoundTripMicros(), 60'000);
  EXPECT_LT(jittery.RoundTripMicros(), 140'000);
  EXPECT_GE(jittery.SpreadMs(), 30);
  EXPECT_LE(jittery.SpreadMs(), 50);
}

TEST(PeerProtocol, HeldKeysOnlyGrow) {
  PeerProtocol peer;
  for (const auto& [said, held] :
       std::vector<std::pair<std::uint32_t, std::uint32_t>>{{3, 3}, {2, 3}, {7, 7}, {0, 7}}) {
    peer.TakeReceived(said);
    EXPECT_EQ(peer.ReceivedOwn(), held) << "said " << said;
  }
}

// The echo of this seat's message measures the way there and back, less the time the other
// held it; an echo of a message this machine never sent is an earlier holder's of the seat: the
// clock moves past it, and echoes of this machine's messages from before that move measure
// nothing, being sent on another clock.
TEST(SendClock, EchoesMeasureRoundTripsAndAnEarlierHoldersMovesTheClockPastIt) {
  SendClock clock;
  EXPECT_EQ(clock.Micros(1'000), 1'000);
  EXPECT_EQ(clock.RoundTrip({-1, 0}, 1'000), std::nullopt) << "nothing heard yet";
  clock.Sent(clock.Micros(1'000'000));
  EXPECT_EQ(clock.RoundTrip({1'000'000, 30'000}, 1'130'000), 100'000);

  clock.RoundTrip({5'000'000, 0}, 1'200'000);  // the seat's earlier holder, further on
  EXPECT_GT(clock.Micros(1'200'000), 5'000'000);
  EXPECT_EQ(clock.RoundTrip({1'000'000, 30'000}, 1'250'000), std::nullopt)
      << "sent before the clock moved";
  const std::int64_t sent = clock.Micros(1'300'000);
  clock.Sent(sent);
  EXPECT_EQ(clock.RoundTrip({sent, 10'000}, 1'380'000), 70'000);
}

// When the next message is owed: at once before the first; a tick after the last while there
// is something to say or for 2 s after a stall; else a tenth of a second after it.
TEST(SendCadence, MessagesGoATickApartWhileBusyElseATenthOfASecond) {
  struct Case {
    const char* Name;
    std::optional<std::int64_t> SentMicros, StalledMicros;
    bool SomethingToSay;
    std::int64_t NowMicros, DueMicros;
  };
  for (const Case& c : {Case{"first", std::nullopt, std::nullopt, false, 5'000, 0},
                        Case{"busy", 1'000'000, std::nullopt, true, 1'010'000, 1'030'000},
                        Case{"idle", 1'000'000, std::nullopt, false, 1'010'000, 1'100'000},
                        Case{"stall lasting", 1'000'000, 0, false, 1'990'000, 1'030'000},
                        Case{"stall over", 2'500'000, 0, false, 2'510'000, 2'600'000}}) {
    SendCadence cadence;
    if (c.StalledMicros) cadence.Stalled(*c.StalledMicros);
    if (c.SentMicros) cadence.Sent(*c.SentMicros);
    EXPECT_EQ(cadence.DueMicros(c.SomethingToSay, c.NowMicros), c.DueMicros) << c.Name;
  }
}

TEST(SendCadence, OverALossyLinkKeysNotHeldByAllGoAgain) {
  struct Case {
    std::uint32_t Sent;
    bool Reliable;
    std::uint32_t LeastHeld, First;
  };
  for (const Case& c :
       {Case{5, true, 2, 5}, Case{5, false, 2, 2}, Case{5, false, 5, 5}, Case{0, false, 0, 0}}) {
    EXPECT_EQ(FirstKeyToSend(c.Sent, c.Reliable, c.LeastHeld), c.First)
        << c.Sent << (c.Reliable ? " reliable " : " lossy ") << c.LeastHeld;
  }
}

}  // namespace
