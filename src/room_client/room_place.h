#pragma once
// The line that says a machine's place in a room, the same in the window's title and on the
// page: the host's invite link, a guest's seat or a watcher's place, and the room.
#include <string>

#include "rooms/room_messages.h"

std::string RoomPlaceLine(const RoomNotice& welcome, const std::string& invite);

// True when an invite naming `host` reaches this machine alone: a loopback address or name.
bool ThisMachineOnly(const std::string& host);
// What the place line adds after such an invite.
inline constexpr const char* ThisMachineOnlyNote = "(jen pro tento pocitac)";
