#pragma once
// The server's relay as the online game's link: a room's connection, its stamped messages and
// notices turned into arrivals. Every message sent arrives, in order, until the connection first
// breaks: what was sent while it was being made again is lost, and the link is no longer
// reliable.
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "online/peer_link.h"
#include "room_client/room_arrivals.h"
#include "room_client/room_connection.h"

class RoomLink final : public PeerLink {
 public:
  explicit RoomLink(std::unique_ptr<RoomConnection> connection);

  void Send(std::span<const std::uint8_t> bytes) override;
  std::vector<Arrival> Receive() override;
  bool Reliable() const override { return !Connection->Broke(); }

  const RoomNotice& Welcome() const { return Connection->Welcome(); }
  // True when something arrived that Receive has not handed over yet.
  bool Arrived();
  // Waits at most `timeout` for something to arrive.
  void WaitAtMost(std::chrono::milliseconds timeout);
  // Leaves the room (at most a second or two); any thread, any number of times.
  void Close();
  // Why the room's connection closed, once it has.
  const std::string& Closed() const { return ClosedWhy; }

 private:
  void Take(RoomEvent event);

  std::unique_ptr<RoomConnection> Connection;
  RoomArrivals Seats;
  std::once_flag Closing;  // the window thread and the program's may both leave
  std::deque<Arrival> Waiting;
  std::string ClosedWhy;
};
