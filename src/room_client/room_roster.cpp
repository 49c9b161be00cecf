#include "room_client/room_roster.h"

#include <utility>

namespace {

bool Seated(int seat) {
  return seat >= HostSeat && seat <= MaxSeats;
}

}  // namespace

RoomRoster::RoomRoster(PeerLink& link, int own, const std::vector<int>& others, Told told)
    : Link(link), Tell(std::move(told)), Own(own) {
  if (Seated(own)) Present[own] = true;
  for (const int seat : others) {
    if (Seated(seat)) Present[seat] = true;
  }
  Tell(MembersLine(), "");
}

std::vector<Arrival> RoomRoster::Receive() {
  std::vector<Arrival> arrivals = Link.Receive();
  for (const Arrival& arrival : arrivals) {
    const int seat = arrival.Seat;
    if (arrival.What == Arrival::Kind::SeatArrived && Seated(seat) && !Present[seat]) {
      Present[seat] = true;
      Tell(MembersLine(), "Hrac " + std::to_string(seat) + " pripojen.");
    } else if (arrival.What == Arrival::Kind::SeatLeft && Seated(seat) && Present[seat]) {
      Present[seat] = false;
      Tell(MembersLine(), "");
    } else if (arrival.What == Arrival::Kind::RoomLost) {
      // Every other seat went with the server; this machine's own plays on alone.
      Present = {};
      if (Seated(Own)) Present[Own] = true;
      Tell(MembersLine(), "");
    }
  }
  return arrivals;
}

std::string RoomRoster::MembersLine() const {
  std::string line = "hraci";
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    // Appended piece by piece: gcc 12 takes `" " + std::to_string(seat)` at -O2 for an
    // overlapping copy (-Wrestrict).
    if (Present[seat]) line.append(" ").append(std::to_string(seat));
  }
  return line;
}
