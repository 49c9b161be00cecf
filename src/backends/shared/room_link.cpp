#include "backends/shared/room_link.h"

#include <iterator>
#include <utility>

#include "online/seats.h"

RoomLink::RoomLink(std::unique_ptr<RoomConnection> connection)
    : Connection(std::move(connection)) {}

void RoomLink::Send(std::span<const std::uint8_t> bytes) {
  Connection->Send(std::string(bytes.begin(), bytes.end()));
}

void RoomLink::Close() {
  std::call_once(Closing, [this] { Connection->Close(); });
}

bool RoomLink::Arrived() {
  while (auto event = Connection->Poll()) Take(std::move(*event));
  return !Waiting.empty();
}

void RoomLink::WaitAtMost(std::chrono::milliseconds timeout) {
  if (Arrived()) return;
  if (auto event = Connection->Wait(timeout)) Take(std::move(*event));
}

void RoomLink::Take(RoomEvent event) {
  switch (event.What) {
    case RoomEvent::Kind::Binary: {
      // [type][sender's seat][rest], the seat stamped by the server.
      if (event.Bytes.size() < 2) return;
      std::vector<std::uint8_t> bytes;
      bytes.push_back(static_cast<std::uint8_t>(event.Bytes[0]));
      bytes.insert(bytes.end(), event.Bytes.begin() + 2, event.Bytes.end());
      Waiting.push_back(
          {Arrival::Kind::Message, static_cast<std::uint8_t>(event.Bytes[1]), std::move(bytes)});
      break;
    }
    case RoomEvent::Kind::Notice:
      if (event.Notice.Op == NoticeOp::Arrived) {
        Waiting.push_back({Arrival::Kind::SeatArrived, event.Notice.Seat, {}});
      } else if (event.Notice.Op == NoticeOp::Left) {
        Waiting.push_back({Arrival::Kind::SeatLeft, event.Notice.Seat, {}});
      }
      break;
    case RoomEvent::Kind::Closed:
      // The server is gone: every other seat with it.
      if (ClosedWhy.empty()) ClosedWhy = event.Bytes.empty() ? "connection closed" : event.Bytes;
      for (int seat = 1; seat <= MaxSeats; ++seat) {
        Waiting.push_back({Arrival::Kind::SeatLeft, seat, {}});
      }
      break;
  }
}

std::vector<Arrival> RoomLink::Receive() {
  Arrived();
  std::vector<Arrival> arrivals(std::make_move_iterator(Waiting.begin()),
                                std::make_move_iterator(Waiting.end()));
  Waiting.clear();
  return arrivals;
}
