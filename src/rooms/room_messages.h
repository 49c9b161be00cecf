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

enum class RoomOp { Host, Join, Watch, Rejoin };

struct RoomRequest {
  RoomOp Op = RoomOp::Host;
  std::string Room;        // all but host
  std::string Token = {};  // rejoin
  std::string Key = {};    // join, watch: the room's key, when the invite gave it
  bool operator==(const RoomRequest&) const = default;
};

// `text` as a request; nothing when it is not JSON, too long, not one of the four or carries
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
