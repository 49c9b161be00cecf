// OnlineGame's figures for its part in the room, apart from its play.
#include "online/online_game.h"

NetworkStats OnlineGame::NetworkStatsNow() {
  NetworkStats stats;
  const std::int64_t now = Device.RealMicros();
  stats.AtMicros = now;
  stats.Counts = Counters;
  const std::int64_t ours = KeyWait ? ClockMs : PresentGameMs();
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    const PeerProtocol& peer = Peers[seat];
    if (!Present[seat] || seat == Options.Seat || !peer.Heard()) continue;
    stats.Others.push_back({seat, peer.RoundTripMicros(), ours - peer.ClockNowMs(now)});
  }
  return stats;
}
