/*
 * Turns what the connection reports into arrivals for the program. Arrived drains Poll through
 * Take, which converts each event and queues its result in Waiting; Receive drains once more, then
 * hands the queue over and leaves it empty.
 */
#include "backends/shared/room_link.h"

#include <iterator>
#include <utility>

#include "backends/shared/room_arrivals.h"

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
  // Waits only when nothing is queued. One event ends the wait even if it yields no arrival, so
  // returning does not prove there is something to receive.
  if (Arrived()) return;
  if (auto event = Connection->Wait(timeout)) Take(std::move(*event));
}

void RoomLink::Take(RoomEvent event) {
  switch (event.What) {
    case RoomEvent::Kind::Binary:
      if (auto arrival = StampedArrival(event.Bytes)) Waiting.push_back(std::move(*arrival));
      break;
    case RoomEvent::Kind::Notice:
      if (auto arrival = NoticeArrival(event.Notice)) Waiting.push_back(std::move(*arrival));
      break;
    case RoomEvent::Kind::Closed:
      // The first reason recorded stays; a close without text still gets one.
      if (ClosedWhy.empty()) ClosedWhy = event.Bytes.empty() ? "connection closed" : event.Bytes;
      for (Arrival& arrival : ClosedArrivals()) Waiting.push_back(std::move(arrival));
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
