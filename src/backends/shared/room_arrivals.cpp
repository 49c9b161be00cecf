/*
 * Converts the room server's messages, notices and closing into the arrivals the online game takes
 * in, keeping only what concerns the game.
 */
#include "backends/shared/room_arrivals.h"

#include <cstdint>
#include <utility>

#include "online/seats.h"

std::optional<Arrival> StampedArrival(std::string_view stamped) {
  if (stamped.size() < 2) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(stamped.size() - 1);
  bytes.push_back(static_cast<std::uint8_t>(stamped[0]));
  // Skips the seat byte, which goes into the arrival's own field: [7][2][9] becomes seat 2 with
  // [7][9].
  bytes.insert(bytes.end(), stamped.begin() + 2, stamped.end());
  return Arrival{Arrival::Kind::Message, static_cast<std::uint8_t>(stamped[1]), std::move(bytes)};
}

std::optional<Arrival> NoticeArrival(const RoomNotice& notice) {
  if (notice.Op == NoticeOp::Arrived) return Arrival{Arrival::Kind::SeatArrived, notice.Seat, {}};
  if (notice.Op == NoticeOp::Left) return Arrival{Arrival::Kind::SeatLeft, notice.Seat, {}};
  return std::nullopt;
}

std::vector<Arrival> ClosedArrivals() {
  return {{Arrival::Kind::RoomLost, WatcherSeat, {}}};
}
