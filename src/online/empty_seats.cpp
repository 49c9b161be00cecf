/*
 * Packs the host's choice of computer-played seats into one key and unpacks it again, and works
 * out from the held seats which ones are empty and how many players that makes.
 */
#include "online/empty_seats.h"

namespace {

// Scan codes no keyboard sends: the high nibble marks the host's word, the low one holds seats
// 2 and 3 and the level.
constexpr std::uint8_t WordMark = 0xE0;
constexpr std::uint8_t MarkMask = 0xF0;
constexpr int Levels = 3;

}  // namespace

PcKey SeatBotsKey(SeatBots bots) {
  // Seats 2 and 3 at level 2: Seats is 1100 in binary, giving scan 0xEE. Level is not masked, so
  // it must stay within 0 to 2.
  const int seats = (bots.Seats >> 2) & 3;
  return PcKey::WithScan(static_cast<std::uint8_t>(WordMark | (seats << 2) | bots.Level));
}

std::optional<SeatBots> SeatBotsOfKey(PcKey key) {
  if (!key.Extended || (key.Scan & MarkMask) != WordMark) return std::nullopt;
  const int level = key.Scan & 3;
  if (level >= Levels) return std::nullopt;
  return SeatBots{static_cast<std::uint8_t>(((key.Scan >> 2) & 3) << 2), level};
}

SeatBots EmptySeatsOf(const EmptySeatsChoice& choice, const std::array<bool, MaxSeats + 1>& held) {
  SeatBots bots{0, choice.Level};
  for (int seat = HostSeat + 1; seat <= MaxSeats; ++seat) {
    if (!held[seat]) bots.Seats = static_cast<std::uint8_t>(bots.Seats | (1 << seat));
  }
  return bots;
}

int PlayersHeld(const std::array<bool, MaxSeats + 1>& held) {
  // Gaps count: with only the host and seat 3 held, the result is 3.
  int highest = HostSeat;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (held[seat]) highest = seat;
  }
  return highest;
}
