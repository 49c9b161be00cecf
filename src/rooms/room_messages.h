#pragma once
// The rooms' messages, the same for the server and every member. A member's first message is a
// request in JSON text (host, join or watch), and the first over a seat's UDP path an attach;
// the server answers with notices in JSON text.
// Everything else is binary (rooms/stamped_message.h).
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/seats.h"
#include "rooms/stamped_message.h"

// The longest text message read as JSON; a longer one is refused before it is parsed.
inline constexpr std::size_t MaxControlMessageBytes = 256;

// A seat's token: what a member whose connection broke shows to take its seat again.
inline constexpr std::size_t SeatTokenLength = 32;  // lowercase hex digits, 128 bits
inline constexpr std::string_view SeatTokenDigits = "0123456789abcdef";

// True when `text` is a seat's token as the server writes them.
bool IsSeatToken(std::string_view text);

// A room's key has a token's form: the secret an invite link carries beside the room's code, so
// a join or a watch with it is no guess (a code alone, 31^6 of them, could be one).
inline bool IsRoomKey(std::string_view text) {
  return IsSeatToken(text);
}

// A seat's lock: the first half of its token, which the server tells every member. A room
// opened again by its host takes back a guest's seat only with the token that has this lock.
inline constexpr std::size_t SeatLockLength = SeatTokenLength / 2;
bool IsSeatLock(std::string_view text);

// The bytes of one room's log of key messages on the server (each message and two bytes of its
// length), and so of the copy its host keeps to open the room again.
inline constexpr std::size_t RoomLogBytes = 1 << 20;

// How long a room lost with its server process may take to come back: its members try this
// long from the loss, and a process just started waits as long for the host to open again a
// room of its name that another member asks for.
inline constexpr std::chrono::milliseconds RoomBackWithin{20000};

// Quick: a seat in a public room that waits for players, or a room of its own opened for that.
enum class RoomOp { Host, Join, Watch, Rejoin, Reopen, Quick };

// A quick match's room plays its first tick this long after its last arrival (its colour
// screen shows a few seconds before), or sooner once full.
inline constexpr std::chrono::seconds QuickStartAfter{10};

struct RoomRequest {
  RoomOp Op = RoomOp::Host;
  std::string Room;        // all but host
  std::string Token = {};  // rejoin, reopen: the seat's (the host's for a reopen)
  std::string Key = {};    // join, watch: the room's key, when the invite gave it; reopen: its own
  // Reopen: the guests' seats taken, their locks beside them, and how many key messages of the
  // room's log follow the request, each stamped with its seat.
  std::vector<int> Seats = {};
  std::vector<std::string> Locks = {};
  int Log = 0;
  bool operator==(const RoomRequest&) const = default;
};

// `text` as a request; nothing when it is not JSON, too long, not one of the five or carries
// anything else.
std::optional<RoomRequest> ParseRoomRequest(std::string_view text);
std::string PrintRoomRequest(const RoomRequest& request);

// A seat's UDP path is attached within this, or both ends give it up (the relay carries all).
inline constexpr std::chrono::seconds UdpAttachWithin{2};
// A UDP path whose other end answers nothing this long is given up at either end.
inline constexpr std::chrono::milliseconds UdpPathSilence{5000};

// A seat's first message over its UDP path: the room and the token from the seat's welcome.
struct AttachRequest {
  std::string Room;
  std::string Token;
  bool operator==(const AttachRequest&) const = default;
};

// `text` as {"op":"attach","room":CODE,"token":T}; nothing when it is anything else.
std::optional<AttachRequest> ParseAttachRequest(std::string_view text);
std::string PrintAttachRequest(const AttachRequest& request);

enum class NoticeOp { Welcome, Arrived, Left, Refused, LogFull };

struct RoomNotice {
  NoticeOp Op = NoticeOp::Welcome;
  std::string Room;        // welcome
  int Seat = WatcherSeat;  // welcome, arrived, left
  std::vector<int> Seats;  // welcome: the seats taken, the new member's included
  std::string Reason;      // refused
  std::string Token = {};  // welcome to a seat: the seat's token
  int Log = 0;             // welcome: how many of the room's key messages follow it
  std::string Key = {};    // welcome to the host: the room's key, for its invite link
  // Welcome: each taken seat's lock, beside Seats; arrived: the seat's (none for a watcher).
  std::vector<std::string> Locks = {};
  std::string Udp = {};  // welcome: HOST:PORT of the UDP port of the process holding the room
  // Welcome after a rejoin: the others were told the seat left meanwhile, and now that it is
  // back.
  bool Back = false;
  bool operator==(const RoomNotice&) const = default;
};

// `text` as a notice; nothing when it is not one.
std::optional<RoomNotice> ParseRoomNotice(std::string_view text);
std::string PrintRoomNotice(const RoomNotice& notice);

// The query of an invite link to the room of `welcome`: ?room=CODE, then &key=KEY when the
// welcome (a host's) gives the room's key.
std::string InviteQuery(const RoomNotice& welcome);
