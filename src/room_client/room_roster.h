#pragma once
// Who is in the room, as the online game is told: a link in front of the room's that hands
// everything on and notes the seats that come and go, with a line for each seat that arrives
// (the game itself says who has gone).
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "online/peer_link.h"
#include "rooms/seats.h"

class RoomRoster final : public PeerLink {
 public:
  // `members` the line naming the seats in the room now, `arrived` the line for a seat that has
  // just come ("" when none did); told at the start and at each change, on the thread that
  // calls Receive.
  using Told = std::function<void(const std::string& members, const std::string& arrived)>;
  // `own` this machine's seat (WatcherSeat for a watcher), `others` the seats present with it.
  RoomRoster(PeerLink& link, int own, const std::vector<int>& others, Told told);

  void Send(std::span<const std::uint8_t> bytes) override { Link.Send(bytes); }
  std::vector<Arrival> Receive() override;
  bool Reliable() const override { return Link.Reliable(); }

  // The line naming the seats in the room: "hraci 1 2".
  std::string MembersLine() const;

 private:
  PeerLink& Link;
  Told Tell;
  int Own;
  std::array<bool, MaxSeats + 1> Present{};
};
