#include "room_client/room_place.h"

std::string RoomPlaceLine(const RoomNotice& welcome, const std::string& invite) {
  if (welcome.Seat == HostSeat) return "pozvanka " + invite;
  if (welcome.Seat == WatcherSeat) return "divak, mistnost " + welcome.Room;
  return "hrac " + std::to_string(welcome.Seat) + ", mistnost " + welcome.Room;
}
