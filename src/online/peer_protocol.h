#pragma once
// The protocol with one other seat's machine, as this machine keeps it from that one's
// messages: where its game is (its last clock, moved on by the time since), how long a message
// takes there and back and how far samples stray, and how many of this machine's keys it holds.
// One per other seat; SendClock is this machine's side of the round trips.
#include <cstdint>
#include <optional>

#include "online/packet.h"

class PeerProtocol {
 public:
  // The progress a message from that seat carries, heard at `nowMicros`; false, and nothing
  // taken, for one sent no later than the last taken (a copy, or one overtaken on the way): an
  // old clock would make the sender seem behind, an old echo the round trip longer.
  bool TakeProgress(const Packet& packet, std::int64_t nowMicros);
  // How many of this machine's keys it says it holds (from any copy: counts only grow).
  void TakeReceived(std::uint32_t count);
  // A round trip measured on an echo of this machine's message; true when it came far longer
  // than the usual one: a message lost on the way and sent again (TCP under the relay).
  bool TakeRoundTrip(std::int64_t sampleMicros);
  // What the next message tells it of its last one here, heard `now`.
  Echo EchoAt(std::int64_t nowMicros) const;
  // What it said before now is old (a room's kept log, replayed at once): only what it says
  // from now on tells where it is.
  void ForgetHeard() { HeardMicros = -1; }

  bool Heard() const { return HeardMicros >= 0; }
  // Heard from and playing, rather than waiting for a key.
  bool Playing() const { return Heard() && !Waiting; }
  // Its game's moment now, as last heard and moved on by the time since (a wait stays).
  std::int64_t ClockNowMs(std::int64_t nowMicros) const;
  // How far the way here may stray from half the round trip: a clock taken from its last
  // message may be this much behind or ahead of its own.
  std::int64_t SpreadMs() const { return RoundTripSpreadMicros / 1000; }
  std::int64_t RoundTripMicros() const { return RoundTrip; }
  std::uint32_t ReceivedOwn() const { return Received; }

 private:
  std::int64_t ClockMs = 0;
  bool Waiting = true;
  std::int64_t HeardMicros = -1;           // our real time when its last message came
  std::int64_t SentMicros = -1;            // its real time when it sent that message
  std::int64_t RoundTrip = 0;              // 0 until one is measured
  std::int64_t RoundTripSpreadMicros = 0;  // how far samples stray from it, on average
  std::uint32_t Received = 0;              // how many of this machine's keys it holds
};

// The real clock this machine's messages carry, and the round trips their echoes measure. A
// seat taken again (a page reloaded) must send a clock past its earlier holder's, or the others
// take its messages as older than that one's: it learns that clock from the echoes.
class SendClock {
 public:
  std::int64_t Micros(std::int64_t realMicros) const { return realMicros + OffsetMicros; }
  // A message went, carrying clock `sentMicros`.
  void Sent(std::int64_t sentMicros) { LastSentMicros = sentMicros; }
  // The echo of this seat's message in another's, at real time `realMicros`: the round trip it
  // measures, or none for an earlier holder's message (this clock then moves past it) or one
  // sent before such a move.
  std::optional<std::int64_t> RoundTrip(const Echo& echo, std::int64_t realMicros);

 private:
  std::int64_t OffsetMicros = 0;
  std::int64_t LastSentMicros = -1;
  std::int64_t EchoesFromMicros = 0;  // echoes of messages sent before this are not round trips
};
