#include "room_client/room_link.h"

#include <iterator>
#include <utility>

RoomLink::RoomLink(std::unique_ptr<RoomConnection> connection)
    : Connection(std::move(connection)), Seats(Connection->Welcome()) {}

void RoomLink::Send(std::span<const std::uint8_t> bytes) {
  // Until the game has been told it was readmitted, what it sends may carry keys typed while
  // away, which are no one's now; the link is not reliable since the break, so what it still
  // has to send goes again.
  if (Seats.Readmitting()) return;
  std::string message(bytes.begin(), bytes.end());
  Seats.Sent(message);
  Connection->Send(std::move(message));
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
  std::vector<Arrival> arrivals;
  switch (event.What) {
    case RoomEvent::Kind::Binary:
      arrivals = Seats.FromStamped(event.Bytes);
      break;
    case RoomEvent::Kind::Notice:
      arrivals = Seats.FromNotice(event.Notice);
      break;
    case RoomEvent::Kind::Interrupted:
      arrivals = Seats.Interrupted();
      break;
    case RoomEvent::Kind::Closed:
      if (ClosedWhy.empty()) ClosedWhy = event.Bytes.empty() ? "connection closed" : event.Bytes;
      arrivals = Seats.Lost();
      break;
  }
  for (Arrival& arrival : arrivals) Waiting.push_back(std::move(arrival));
  for (std::string& again : Seats.ToSendAgain()) Connection->Send(std::move(again));
}

std::vector<Arrival> RoomLink::Receive() {
  Arrived();
  std::vector<Arrival> arrivals(std::make_move_iterator(Waiting.begin()),
                                std::make_move_iterator(Waiting.end()));
  Waiting.clear();
  Seats.Handed(arrivals);
  return arrivals;
}
