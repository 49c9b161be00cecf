/*
 * Keeps the open rooms by code, seats members in them and passes their messages on. A member comes
 * in through Admit, which fills its Seating with the room and seat; Relay, Away, Gone and Leave
 * then work from that Seating. A newcomer is sent the room's log, so it catches up before live
 * messages reach it. Seats hold plain pointers to members, so a member must leave or be taken over
 * before it is destroyed. When the last one leaves, the room is erased, and pointers to it end
 * there.
 */
#include "rooms.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "random_text.h"
#include "rooms/room_code.h"
#include "same_secret.h"
#include "server_limits.h"

namespace {

// The notice is printed once, and all its receivers share the same bytes.
SharedBytes Text(const RoomNotice& notice) {
  return std::make_shared<const std::string>(PrintRoomNotice(notice));
}

// True when no one is in the room but seats waiting for their members.
bool NobodyIn(const Room& room) {
  // An unclaimed seat holds the shared Unclaimed() member rather than null: other loops see it as
  // taken, but it does not keep a room open by itself.
  return room.Watchers.empty() && std::all_of(room.Seats.begin(), room.Seats.end(), [](auto* m) {
           return m == nullptr || m == &Rooms::Unclaimed();
         });
}

// The lock of each taken seat, beside the welcome's seats.
std::string LockOfSeat(const Room& room, int seat) {
  // Once a seat has a token its lock is worked out from that; until then the stored lock is all
  // there is to show.
  return room.Tokens[seat].empty() ? room.Locks[seat]
                                   : std::string(SeatTokens::LockOf(room.Tokens[seat]));
}

// True while some seat of the room has its member connected.
bool AnySeatHere(const Room& room) {
  // A seat held for a member whose connection broke still has its pointer, so Away has to be
  // looked at too.
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (room.Seats[seat] && !room.Away[seat]) return true;
  }
  return false;
}

}  // namespace

// The text goes to the member and is also the reason RefusalLog counts under, so changing a
// wording starts a new count.
std::string_view RefusalReason(Refusal refusal) {
  switch (refusal) {
    case Refusal::None:
      return "";
    case Refusal::NoSuchRoom:
      return "no such room";
    case Refusal::RoomFull:
      return "room full";
    case Refusal::TooManyRooms:
      return "too many rooms";
    case Refusal::TooManyWatchers:
      return "too many watchers";
    case Refusal::NoSuchSeat:
      return "no such seat";
    case Refusal::LogFull:
      return "log full";
    case Refusal::RoomOver:
      return "room over";
    case Refusal::Draining:
      return "server stopping";
  }
  return "";
}

// The same bound that RoomSession::UploadMessage puts on a reopening host's log.
Room::Room() : Log(limits::LogBytes) {}

Rooms::Rooms() = default;

std::size_t Rooms::LogsHeld() const {
  std::size_t held = 0;
  for (const auto& [code, room] : rooms_) held += room->Log.Held();
  return held;
}

// Gives null when the server has its full number of rooms, which Admit tells as TooManyRooms.
Room* Rooms::Open() {
  if (rooms_.size() >= limits::Rooms) return nullptr;
  std::string code;
  do {
    // A set name_ takes the place of one random character, so the code is as long either way. A
    // code already in use is drawn again.
    code = name_ ? name_ + RandomText(RoomCodeAlphabet, RoomCodeLength - 1)
                 : RandomText(RoomCodeAlphabet, RoomCodeLength);
  } while (rooms_.contains(code));
  auto room = std::make_unique<Room>();
  room->Code = code;
  room->Key = NewToken();
  room->Since = std::chrono::steady_clock::now();
  // Taken before the move below empties `room`. The Room itself stays where it is on the heap, so
  // this pointer and each Seating's hold while other rooms come and go.
  Room* opened = room.get();
  rooms_.emplace(code, std::move(room));
  ++tally_.Opened;
  if (log_) *log_ << "orvan-server: room " << code << " opened (" << rooms_.size() << " open)\n";
  return opened;
}

RoomCensus Rooms::Census() const {
  RoomCensus census{rooms_.size(), 0, 0, 0};
  for (const auto& [code, room] : rooms_) {
    census.Watchers += room->Watchers.size();
    // Members who are away or gone still count as seated, as their pointers stay; unclaimed seats
    // do not.
    census.Seated += std::count_if(room->Seats.begin(), room->Seats.end(),
                                   [](auto* m) { return m && m != &Unclaimed(); });
    census.Paths +=
        std::count_if(room->Paths.begin(), room->Paths.end(), [](auto* p) { return p; });
  }
  return census;
}

// A 10-byte message relayed to 3 others adds 10 to BytesIn and 3 * 11 = 33 to BytesOut.
void Rooms::CountRelayed(std::size_t bytes, std::size_t copies) {
  ++tally_.MessagesIn;
  tally_.BytesIn += bytes;
  tally_.MessagesOut += copies;
  tally_.BytesOut += copies * (bytes + 1);  // the seat put in after the type
}

// Destroys the room, so the caller must not touch it afterwards. The log line and quick_ need it
// whole and come before the erase; that is why the line counts one room fewer than the map still
// holds.
void Rooms::Close(const Room& room) {
  ++tally_.Ended;
  if (log_) {
    const auto lasted = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::steady_clock::now() - room.Since);
    *log_ << "orvan-server: room " << room.Code << " ended after " << lasted.count() << " s, "
          << room.Log.Count() << " key messages" << (room.LogFull ? " (log full)" : "") << " ("
          << rooms_.size() - 1 << " open)\n";
  }
  quick_.Ended(room);
  rooms_.erase(room.Code);
}

std::string Rooms::NewToken() {
  return RandomText(SeatTokenDigits, SeatTokenLength);
}

// Gives WatcherSeat when no seat matches. A claimed seat is matched by its token; an unclaimed one
// has just its lock, so the token must yield that lock and also be accepted by tokens_ for this
// room and seat.
int Rooms::SeatOfToken(Room& room, std::string_view token) const {
  for (int each = HostSeat; each <= MaxSeats; ++each) {
    if (!room.Seats[each]) continue;
    if (room.Seats[each] != &Unclaimed() ? room.Tokens[each] == token
                                         : SeatTokens::LockOf(token) == room.Locks[each] &&
                                               tokens_.Opens(room.Code, each, token)) {
      return each;
    }
  }
  return WatcherSeat;
}

Refusal Rooms::Rejoin(RoomMember& member, const RoomRequest& request, Seating& seating) {
  // An unknown room and a wrong token are told alike, so neither can be found by trying.
  auto found = rooms_.find(request.Room);
  if (found == rooms_.end()) return Refusal::NoSuchSeat;
  Room& room = *found->second;
  const int seat = SeatOfToken(room, request.Token);
  if (seat == WatcherSeat) return Refusal::NoSuchSeat;
  // A full log has been emptied, so a returning member could not be brought up to date.
  if (room.LogFull) return Refusal::LogFull;
  room.Away[seat] = false;
  // For a seat unclaimed until now this is where its token becomes known; LockOfSeat works from it
  // once the stored lock is cleared.
  room.Tokens[seat] = request.Token;
  room.Locks[seat].clear();
  const bool back = std::exchange(room.Gone[seat], false);
  RoomMember* before = std::exchange(room.Seats[seat], &member);
  // The seat's earlier connection may still be open. TakenOver makes a RoomSession forget its
  // seating, so that its later Leave does not empty the seat just given to the new one.
  if (before != &member) before->TakenOver();
  seating = {&room, seat};
  Welcome(member, room, seat, back);
  // The others hear of an arrival when they had been told the seat left; a shorter break passes
  // without a notice.
  if (back) ToOthers(room, member, Text({NoticeOp::Arrived, {}, seat, {}, {}}), false);
  return Refusal::None;
}

// RoomSession also asks this before counting attempts, so a right key is let in past the guess
// limit. A request without a key gives false and falls under the limit.
bool Rooms::KeyOpens(const RoomRequest& request) const {
  if (request.Key.empty()) return false;
  auto found = rooms_.find(request.Room);
  return found != rooms_.end() && SameSecret(request.Key, found->second->Key);
}

// Finds or opens a room and picks a seat, then does the seating below for all cases alike. Each
// refusal returns before a member is put in, so a refused one leaves `seating` as it was.
Refusal Rooms::Admit(RoomMember& member, const RoomRequest& request, Seating& seating) {
  if (request.Op == RoomOp::Rejoin) return Rejoin(member, request, seating);
  if (request.Op == RoomOp::Reopen) return Refusal::NoSuchSeat;  // it brings a log: Reopen
  Room* room = nullptr;
  int seat = WatcherSeat;
  const auto now = std::chrono::steady_clock::now();
  // A quick match takes a guest seat of a room that waits for players, or opens one.
  room = request.Op == RoomOp::Quick ? quick_.Waiting(now) : nullptr;
  if (room) {
    // Runs downwards without stopping, so the free seat nearest the host's wins: with both seats
    // after the host's free, the first of them is taken.
    for (int each = MaxSeats; each > HostSeat; --each) {
      if (!room->Seats[each]) seat = each;
    }
    quick_.Arrived(*room, now);
  } else if (request.Op == RoomOp::Host || request.Op == RoomOp::Quick) {
    // Draining stops new rooms from opening; joining one already open, by code or quick match,
    // goes on.
    if (!opening_) return Refusal::Draining;
    room = Open();
    if (!room) return Refusal::TooManyRooms;
    if (request.Op == RoomOp::Quick) quick_.Opened(*room, now);
    seat = HostSeat;
  } else {
    auto found = rooms_.find(request.Room);
    // A wrong key is told as a wrong code, and counted as one.
    if (found == rooms_.end() || (!request.Key.empty() && !KeyOpens(request))) {
      return Refusal::NoSuchRoom;
    }
    room = found->second.get();
    if (room->LogFull) return Refusal::LogFull;
    // With every seated member away there is no one to play with, though the room still stands for
    // those who may rejoin.
    if (!AnySeatHere(*room)) return Refusal::RoomOver;
    if (request.Op == RoomOp::Join) {
      // The host's seat is never given again: a guest takes the next free one of the others.
      for (int each = HostSeat + 1; each <= MaxSeats && seat == WatcherSeat; ++each) {
        if (!room->Seats[each]) seat = each;
      }
      // A seat the others were told had left waits for its member, but no longer than a
      // newcomer wants a seat: the game goes on with someone in it.
      for (int each = HostSeat + 1; each <= MaxSeats && seat == WatcherSeat; ++each) {
        if (room->Gone[each]) seat = each;
      }
      if (seat == WatcherSeat) return Refusal::RoomFull;
    } else if (room->Watchers.size() >= limits::WatchersPerRoom) {
      return Refusal::TooManyWatchers;
    }
  }
  if (seat == WatcherSeat) {
    room->Watchers.push_back(&member);
  } else {
    // There is an earlier member here when a gone seat is given to a newcomer. Its token is
    // replaced below, so the old one no longer opens the seat.
    if (RoomMember* before = std::exchange(room->Seats[seat], &member)) before->TakenOver();
    room->Away[seat] = false;
    room->Gone[seat] = false;
    room->Locks[seat].clear();
    room->Tokens[seat] = tokens_.New(room->Code, seat);
  }
  seating = {room, seat};
  // The welcome and the log go out before this returns to the event loop, so no relayed message
  // can come ahead of them.
  Welcome(member, *room, seat);
  RoomNotice arrived{NoticeOp::Arrived, {}, seat, {}, {}};
  if (seat != WatcherSeat) arrived.Locks.push_back(LockOfSeat(*room, seat));
  ToOthers(*room, member, Text(arrived), false);
  return Refusal::None;
}

// Sends the notice, then the log's messages in order; the notice's Log says how many of them
// follow. The room's key goes to the host's seat alone.
void Rooms::Welcome(RoomMember& member, const Room& room, int seat, bool back) {
  RoomNotice welcome{NoticeOp::Welcome, room.Code, seat, {}, {}};
  welcome.Back = back;
  if (seat != WatcherSeat) welcome.Token = room.Tokens[seat];
  if (seat == HostSeat) welcome.Key = room.Key;
  welcome.Log = static_cast<int>(room.Log.Count());
  for (int each = HostSeat; each <= MaxSeats; ++each) {
    if (!room.Seats[each]) continue;
    welcome.Seats.push_back(each);
    // Pushed together with the seat, so the same index in Seats and Locks means the same seat.
    welcome.Locks.push_back(LockOfSeat(room, each));
  }
  welcome.Udp = udp_;
  member.Deliver(Text(welcome), false);
  room.Log.ForEach([&member](std::string_view message) {
    member.Deliver(std::make_shared<const std::string>(message), true);
  });
}

void Rooms::Keep(Room& room, std::string_view stamped) {
  // The first message that does not fit ends the log for good: it is emptied, everyone is told
  // once, and later calls return here. From then on Admit and Rejoin refuse with LogFull.
  if (room.LogFull || room.Log.Append(stamped)) return;
  room.LogFull = true;
  room.Log.Clear();
  const SharedBytes full = Text({NoticeOp::LogFull, {}, WatcherSeat, {}, {}});
  for (RoomMember* member : room.Seats) {
    if (member) member->Deliver(full, false);
  }
  for (RoomMember* watcher : room.Watchers) watcher->Deliver(full, false);
}

void Rooms::Relay(const Seating& seating, std::string_view message) {
  Room* room = seating.In;
  if (!room || seating.Seat == WatcherSeat || message.empty()) return;
  // One stamped copy is shared by all receivers, whatever their number.
  auto stamped = std::make_shared<const std::string>(StampedMessage(message, seating.Seat));
  // A full log keeps no more, but the players play on: every key message is relayed.
  if (message.front() == static_cast<char>(KeysMessage)) Keep(*room, *stamped);
  // Progress goes over a seat's UDP path where it has one; the sender is its seat, whichever
  // way its message came.
  const bool progress = message.front() == static_cast<char>(ProgressMessage);
  // With three seats taken and one watcher, a seat's message starts at 1 here and ends at 3
  // copies.
  std::size_t copies = room->Watchers.size();
  for (int each = HostSeat; each <= MaxSeats; ++each) {
    RoomMember* to = progress && room->Paths[each] ? room->Paths[each] : room->Seats[each];
    if (to && each != seating.Seat) {
      to->Deliver(stamped, true);
      ++copies;
    }
  }
  // A Deliver that fails must not call Leave from within, as that would erase from Watchers during
  // this loop; RoomSession just closes its socket and leaves when its read ends.
  for (RoomMember* other : room->Watchers) other->Deliver(stamped, true);
  CountRelayed(message.size(), copies);
}

// Reaches the seats that have a path and no one else, and keeps nothing in the log. The copy is
// stamped when the first such seat is found; with none, the message is still counted as received.
void Rooms::RelayToPaths(const Seating& seating, std::string_view message) {
  Room* room = seating.In;
  if (!room || seating.Seat == WatcherSeat || message.empty()) return;
  SharedBytes stamped;
  std::size_t copies = 0;
  for (int each = HostSeat; each <= MaxSeats; ++each) {
    if (!room->Paths[each] || each == seating.Seat) continue;
    if (!stamped)
      stamped = std::make_shared<const std::string>(StampedMessage(message, seating.Seat));
    room->Paths[each]->Deliver(stamped, true);
    ++copies;
  }
  CountRelayed(message.size(), copies);
}

bool Rooms::Attach(RoomMember& path, const AttachRequest& request, Seating& seating) {
  auto found = rooms_.find(request.Room);
  if (found == rooms_.end()) return false;
  Room& room = *found->second;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (!room.Seats[seat] || room.Tokens[seat] != request.Token) continue;
    RoomMember* before = std::exchange(room.Paths[seat], &path);
    // The same path attaching again keeps its place; a different one is told it was replaced.
    if (before != nullptr && before != &path) before->TakenOver();
    seating = {&room, seat};
    ++tally_.PathsAttached;
    return true;
  }
  return false;
}

// Looks up without changing anything; an unknown room and a wrong token both give nullopt.
std::optional<int> Rooms::SeatWithToken(std::string_view code, std::string_view token) const {
  auto found = rooms_.find(std::string(code));
  if (found == rooms_.end()) return std::nullopt;
  const Room& room = *found->second;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (room.Seats[seat] && SameSecret(token, room.Tokens[seat])) return seat;
  }
  return std::nullopt;
}

void Rooms::Detach(const RoomMember& path, Seating& seating) {
  // A newer path may have taken the seat since, and must not be removed by the old one's end.
  if (seating.In && seating.In->Paths[seating.Seat] == &path) {
    seating.In->Paths[seating.Seat] = nullptr;
  }
  seating = {};
}

void Rooms::ToOthers(const Room& room, const RoomMember& except, const SharedBytes& message,
                     bool binary) {
  for (RoomMember* other : room.Seats) {
    if (other && other != &except) other->Deliver(message, binary);
  }
  for (RoomMember* other : room.Watchers) {
    if (other != &except) other->Deliver(message, binary);
  }
}

void Rooms::Away(const Seating& seating) {
  // Just marks the seat: its member, token and path stay, and the others are not told.
  if (seating.In && seating.Seat != WatcherSeat) seating.In->Away[seating.Seat] = true;
}

void Rooms::Gone(const Seating& seating) {
  Room* room = seating.In;
  // A second call for a gone seat stops here, so the others hear Left once. Member and token stay
  // in place, which lets Rejoin find the seat again.
  if (!room || seating.Seat == WatcherSeat || room->Gone[seating.Seat]) return;
  room->Away[seating.Seat] = true;
  room->Gone[seating.Seat] = true;
  // What comes over the path now would come after the others were told the seat left.
  if (RoomMember* path = std::exchange(room->Paths[seating.Seat], nullptr)) path->TakenOver();
  ToOthers(*room, *room->Seats[seating.Seat], Text({NoticeOp::Left, {}, seating.Seat, {}, {}}),
           false);
}

// Gives the seat up for good, its token with it. An empty seating does nothing, so a session may
// call this from both Close and Ended.
void Rooms::Leave(RoomMember& member, Seating& seating) {
  Room* room = seating.In;
  if (!room) return;
  bool told = false;  // the others heard it leave when it went silent
  if (seating.Seat == WatcherSeat) {
    std::erase(room->Watchers, &member);
  } else {
    room->Seats[seating.Seat] = nullptr;
    room->Tokens[seating.Seat].clear();
    room->Locks[seating.Seat].clear();
    room->Away[seating.Seat] = false;
    told = std::exchange(room->Gone[seating.Seat], false);
    if (RoomMember* path = std::exchange(room->Paths[seating.Seat], nullptr)) path->TakenOver();
  }
  if (!told) ToOthers(*room, member, Text({NoticeOp::Left, {}, seating.Seat, {}, {}}), false);
  seating = {};
  // Comes last, as it may destroy the room; the member's seating is emptied first so that it does
  // not point to a room that has ended.
  if (NobodyIn(*room)) Close(*room);
}
