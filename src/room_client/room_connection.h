#pragma once
// A member's connection to a room on orvan-server: the request sent, the welcome waited for,
// then binary messages out and the room's messages in, the connection made again for a while
// when it breaks. Its own thread does the network, so the game polls what arrived and never
// waits on a socket; every wait is bounded.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rooms/room_messages.h"

// A server's address as a player gives it: http://HOST[:PORT]/ or ws://HOST[:PORT]/, over TLS
// https:// or wss:// (a path is ignored: the rooms are at /rooms), with ?room=CODE for a room
// to join or watch and &key=KEY, the room's key, as an invite link has it.
struct RoomAddress {
  std::string Host;
  std::string Port;
  std::string Room;      // empty: none named
  std::string Key = {};  // empty: none given, the code alone is shown (and counted as a guess)
  bool Secure = false;   // https:// or wss://: over TLS, port 443 unless named
  bool operator==(const RoomAddress&) const = default;
};

// `url` as a room address; nothing, with `problem` said, when it is not one.
std::optional<RoomAddress> ParseRoomAddress(std::string_view url, std::string& problem);

// The link that invites to the room of a host's `welcome` on the server at `address`:
// http://HOST:PORT/?room=CODE&key=KEY, https:// when the address is over TLS.
std::string InviteLink(const RoomAddress& address, const RoomNotice& welcome);

// The request that joins (or watches) the room `address` names, with its key when it has one.
RoomRequest JoinRequest(const RoomAddress& address, bool watch);

// How long a member whose connection to the server broke tries to take its place again, from
// the loss, unless told otherwise (TryAgainFor): long enough for a server process that was lost
// to be started again and its host to open the room again. A live server keeps a seat only for
// its --drop-silent-after from its last message and refuses a rejoin after that, which ends the
// tries at once. The page's members keep a bound of their own (RejoinWithinMs in page_room.js).
inline constexpr std::chrono::milliseconds RejoinWithin = RoomBackWithin;

// What arrived from the room, in the order the server sent it. A connection that broke is
// Interrupted, then has a welcome again (and the room's log) or is Closed.
struct RoomEvent {
  enum class Kind { Binary, Notice, Interrupted, Closed };
  Kind What = Kind::Closed;
  std::string Bytes;  // Binary: [type][sender's seat][rest]; Interrupted, Closed: why
  RoomNotice Notice;  // Notice
};

// How Open's `problem` begins when no server runs at the address (nothing listens on its port),
// followed by HOST:PORT.
inline constexpr std::string_view NoServerProblem = "no server runs at ";

class RoomConnection {
 public:
  // Connects to the server at `address`, sends `request` and waits at most `timeout` for the
  // welcome; nothing, with `problem` said, when refused, out of reach or silent.
  static std::unique_ptr<RoomConnection> Open(const RoomAddress& address,
                                              const RoomRequest& request,
                                              std::chrono::milliseconds timeout,
                                              std::string& problem);
  ~RoomConnection();
  RoomConnection(const RoomConnection&) = delete;
  RoomConnection& operator=(const RoomConnection&) = delete;

  // The room and seat the server gave.
  const RoomNotice& Welcome() const { return welcome_; }
  // Sends one binary message, [type][rest]; after the connection closed, or while it is being
  // made again, nothing.
  void Send(std::string message);
  // True from the first break on: a message sent may have been lost. Any thread.
  bool Broke() const;
  // From now on a connection that broke is tried again for `bound` from the loss.
  void TryAgainFor(std::chrono::milliseconds bound);
  // The next message that arrived, if any.
  std::optional<RoomEvent> Poll();
  // The next message, waiting at most `timeout` for one.
  std::optional<RoomEvent> Wait(std::chrono::milliseconds timeout);
  // Closes the connection (at most a second or two); the destructor does it too.
  void Close();

  struct Link;

 private:
  explicit RoomConnection(std::unique_ptr<Link> link);

  std::unique_ptr<Link> link_;
  RoomNotice welcome_;
};
