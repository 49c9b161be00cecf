/*
 * Words a member's place by the seat in its welcome, and tells by parsing alone, with no name
 * lookup, whether a host is loopback.
 */
#include "room_client/room_place.h"

#include <arpa/inet.h>
#include <netinet/in.h>

std::string RoomPlaceLine(const RoomNotice& welcome, const std::string& invite) {
  if (welcome.Seat == HostSeat) return "pozvanka " + invite;
  if (welcome.Seat == WatcherSeat) return "divak, mistnost " + welcome.Room;
  return "hrac " + std::to_string(welcome.Seat) + ", mistnost " + welcome.Room;
}

bool ThisMachineOnly(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  // A web address writes an IPv6 host in brackets.
  const std::string bare = host.size() > 2 && host.front() == '[' && host.back() == ']'
                               ? host.substr(1, host.size() - 2)
                               : host;
  in6_addr v6{};
  return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}
