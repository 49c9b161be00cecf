#pragma once
// What the server sends a member, as the online game's arrivals: the same for every member,
// native or page, whatever carries the server's messages to it.
#include <optional>
#include <string_view>
#include <vector>

#include "backends/shared/room_messages.h"
#include "online/peer_link.h"

// A stamped binary message, [type][sender's seat][rest], as the sender's [type][rest]; nothing
// when it is too short to be one.
std::optional<Arrival> StampedArrival(std::string_view stamped);
// A seat arriving or leaving; nothing for the other notices.
std::optional<Arrival> NoticeArrival(const RoomNotice& notice);
// The server gone: the room, every other seat with it.
std::vector<Arrival> ClosedArrivals();
