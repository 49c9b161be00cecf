#include "online/peer_protocol.h"

#include <cstdlib>

namespace {

// A round trip this much longer than the usual one means a message was lost on the way and sent
// again (TCP under the relay).
constexpr std::int64_t StalledRoundTripMicros = 100'000;

}  // namespace

bool PeerProtocol::TakeProgress(const Packet& packet, std::int64_t nowMicros) {
  if (packet.SentMicros <= SentMicros) return false;
  ClockMs = packet.ClockMs;
  Waiting = packet.Waiting;
  HeardMicros = nowMicros;
  SentMicros = packet.SentMicros;
  return true;
}

void PeerProtocol::TakeReceived(std::uint32_t count) {
  if (count > Received) Received = count;
}

bool PeerProtocol::TakeRoundTrip(std::int64_t sampleMicros) {
  if (RoundTrip == 0) {
    RoundTrip = sampleMicros;
    return false;
  }
  const bool stalled = sampleMicros > RoundTrip + StalledRoundTripMicros;
  const std::int64_t stray = std::abs(sampleMicros - RoundTrip);
  RoundTripSpreadMicros = (RoundTripSpreadMicros * 3 + stray) / 4;
  RoundTrip = (RoundTrip * 7 + sampleMicros) / 8;
  return stalled;
}

Echo PeerProtocol::EchoAt(std::int64_t nowMicros) const {
  if (!Heard()) return {};
  return {SentMicros, static_cast<std::uint32_t>(nowMicros - HeardMicros)};
}

std::int64_t PeerProtocol::ClockNowMs(std::int64_t nowMicros) const {
  if (Waiting) return ClockMs;
  return ClockMs + (nowMicros - HeardMicros + RoundTrip / 2) / 1000;
}

std::optional<std::int64_t> SendClock::RoundTrip(const Echo& echo, std::int64_t realMicros) {
  if (echo.SentMicros > LastSentMicros) {
    // Not this machine's: the seat's holder before it, whose messages the others take as newer
    // than any of this one's until its clock passes that one's.
    OffsetMicros += echo.SentMicros - Micros(realMicros) + 1;
    EchoesFromMicros = echo.SentMicros + 1;
    return std::nullopt;
  }
  if (echo.SentMicros < EchoesFromMicros) return std::nullopt;
  return Micros(realMicros) - echo.SentMicros - echo.HeldMicros;
}
