#pragma once
// The rooms: who sits where, the relay between members and each room's log of key messages.
// One thread runs all of it (the server's), so nothing here locks.
#include <array>
#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "key_log.h"
#include "quick_match.h"
#include "room_tally.h"
#include "rooms/room_messages.h"
#include "seat_tokens.h"

using SharedBytes = std::shared_ptr<const std::string>;

// A connection as a room sees it: somewhere to send messages to. Sending never calls back into
// the rooms, so a room may send to all its members in one loop.
class RoomMember {
 public:
  virtual ~RoomMember() = default;
  virtual void Deliver(SharedBytes message, bool binary) = 0;
  // Its seat was taken again by a rejoin on another connection: it sits nowhere now.
  virtual void TakenOver() {}
};

struct Room;

// Where a member sits once admitted.
struct Seating {
  Room* In = nullptr;
  int Seat = WatcherSeat;
};

enum class Refusal {
  None,
  NoSuchRoom,
  RoomFull,
  TooManyRooms,
  TooManyWatchers,
  NoSuchSeat,
  LogFull,
  RoomOver,
  Draining
};

// The reason a refused member is told.
std::string_view RefusalReason(Refusal refusal);

struct Room {
  Room();
  std::string Code;
  std::string Key;  // the invite's secret: a join or a watch with it is no guess
  std::chrono::steady_clock::time_point Since;    // when it was opened, for the log
  std::array<RoomMember*, MaxSeats + 1> Seats{};  // [0] unused: watchers are below
  std::array<std::string, MaxSeats + 1> Tokens;   // each seat's, while taken
  std::array<RoomMember*, MaxSeats + 1> Paths{};  // each seat's UDP path, if it has one
  std::array<bool, MaxSeats + 1> Away{};          // each seat's connection broke, kept for a rejoin
  // A guest's seat of a room its host opened again, until the guest takes it back: the lock its
  // token must have (the seat's member is then Rooms::Unclaimed()).
  std::array<std::string, MaxSeats + 1> Locks;
  std::array<bool, MaxSeats + 1> Gone{};  // of those, the seats the others were told left
  std::vector<RoomMember*> Watchers;
  // The stamped key messages, in order, until one did not fit: then none, and no one else can
  // come (LogFull), since no one could have all that was played.
  KeyLog Log;
  bool LogFull = false;
};

class Rooms {
 public:
  Rooms();

  // Admits `member` as the request asks; on success it has its welcome, then the room's log,
  // and the others hear that it arrived. A rejoin takes the seat whose token it shows from the
  // member sitting there, and the others hear nothing, unless they were told it left (Gone):
  // then its welcome says it is back, and they hear that it arrived.
  // A join or a watch with a key it does not open is refused NoSuchRoom, as a wrong code is.
  Refusal Admit(RoomMember& member, const RoomRequest& request, Seating& seating);
  // True when `request` shows the key of the room it names: no guess, whatever it is refused.
  bool KeyOpens(const RoomRequest& request) const;
  // Gives the seat whose token `request` shows a UDP path (taking it from a path it had): the
  // others' progress goes to `path` instead of the seat's member from now on. False when no
  // seat of that room has the token.
  bool Attach(RoomMember& path, const AttachRequest& request, Seating& seating);
  // The seat of room `code` taken now by a member with `token`; nothing when none is.
  std::optional<int> SeatWithToken(std::string_view code, std::string_view token) const;
  // Takes `path` from its seat again.
  void Detach(const RoomMember& path, Seating& seating);
  // Takes a copy of a seat's key message, sent over its UDP path, to the other seats' UDP
  // paths alone: the WebSockets and the log have the copy sent over the seat's WebSocket.
  void RelayToPaths(const Seating& seating, std::string_view message);
  // Takes a member's binary message to the others of its room, stamped with its seat (it may
  // have come over the seat's UDP path); a key message also to the room's log.
  void Relay(const Seating& seating, std::string_view message);
  // The seat's connection broke: it is kept for a rejoin, but while no seat of the room has a
  // member there, the room takes no one new (RoomOver): nobody is left to play with.
  void Away(const Seating& seating);
  // The seat's member is silent past the server's limit: the others are told it left, after all
  // it had sent, so every machine plays on without it from the same moment; its seat and token
  // are kept for it to come back, its UDP path ended.
  void Gone(const Seating& seating);
  // Takes `member` out of its room (nothing when it sits in none); the room ends with its last
  // member.
  void Leave(RoomMember& member, Seating& seating);

  // A room lost with the process that held it, opened again by its host: `log` is the room's
  // log as the host kept it, each message stamped. Only a room of this process's name that is
  // not open here, and only for the token this site's secret made for its host; the guests'
  // seats wait for their members (a rejoin with a token of the lock the host named) until
  // GiveUpUnclaimed. A room still open takes it as a rejoin of its host.
  Refusal Reopen(RoomMember& member, const RoomRequest& request,
                 const std::vector<std::string>& log, Seating& seating);
  // True when `request`'s token is its room's host's: the open room's seat 1, or one this site's
  // secret made for it on a process of its name. Checked before its log is read.
  bool HostShows(const RoomRequest& request) const;
  // Gives up the seats of room `code` that were not taken back since it was opened again: the
  // others hear they left.
  void GiveUpUnclaimed(const std::string& code);
  // True when the room `request` names may still come back here: the tokens are the site's, the
  // room is not open, its code is of this process's name, and the process started less than
  // RoomBackWithin before `now`.
  bool MayComeBack(const RoomRequest& request, std::chrono::steady_clock::time_point now) const;
  // Who sits in a seat waiting for its member after a reopen; drops what it is sent.
  static RoomMember& Unclaimed();

  std::size_t Count() const { return rooms_.size(); }
  // Every code opened from now on starts with `name` (a character of the codes' alphabet), so a
  // balancer in front of several servers finds the one that holds a room by its code.
  void NameCodes(char name) { name_ = name; }
  // From now on hosts are refused (Draining): the server is stopping once its rooms end.
  void StopOpening() { opening_ = false; }
  // Who sits and watches in every room now (a walk over all of them, for /metrics).
  RoomCensus Census() const;
  const RoomTally& Tally() const { return tally_; }
  // A line for each room opened and ended goes to `log` (none by default).
  void LogTo(std::ostream* log) { log_ = log; }
  // Seat tokens from now on are made (and a reopen's checked) with `tokens`.
  // Only a site's secret lets a room come back (MayComeBack): a process's own dies with it.
  void TokensWith(SeatTokens tokens) {
    tokens_ = tokens;
    shared_ = true;
  }
  // Every welcome names `endpoint` (HOST:PORT) as the UDP port of this process.
  void NameUdp(std::string endpoint) { udp_ = std::move(endpoint); }
  // The bytes every room's log holds.
  std::size_t LogsHeld() const;

 private:
  Room* Open();
  Refusal Rejoin(RoomMember& member, const RoomRequest& request, Seating& seating);
  // The seat of `room` whose token `token` is, or takes back a seat left unclaimed by a reopen;
  // WatcherSeat for none.
  int SeatOfToken(Room& room, std::string_view token) const;
  std::string NewToken();
  void Welcome(RoomMember& member, const Room& room, int seat, bool back = false);
  // Keeps a key message for later members; past the log's size, lets the log go and tells
  // everyone the room takes no more members.
  void Keep(Room& room, std::string_view stamped);
  void ToOthers(const Room& room, const RoomMember& except, const SharedBytes& message,
                bool binary);

  // Counts a relayed message and its copies.
  void CountRelayed(std::size_t bytes, std::size_t copies);
  void Close(const Room& room);

  std::unordered_map<std::string, std::unique_ptr<Room>> rooms_;
  RoomTally tally_;
  QuickMatches quick_;
  std::ostream* log_ = nullptr;
  bool opening_ = true;
  char name_ = 0;  // none: every character of a code drawn
  SeatTokens tokens_;
  bool shared_ = false;  // tokens_ hold a site's secret
  std::string udp_;      // none: members use the address they reached
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};
