// Rooms that come back: a host opening again the room a process lost, and the seats that wait
// for their guests meanwhile.
#include <ostream>

#include "rooms.h"
#include "rooms/stamped_message.h"
#include "server_limits.h"

namespace {

class NobodyYet final : public RoomMember {
 public:
  void Deliver(SharedBytes, bool) override {}
};

// True when `stamped` could be a room's log message: a key message with a seat's stamp.
bool LogMessage(std::string_view stamped) {
  return stamped.size() >= 2 && stamped[0] == static_cast<char>(KeysMessage) &&
         stamped[1] >= HostSeat && stamped[1] <= MaxSeats;
}

}  // namespace

RoomMember& Rooms::Unclaimed() {
  static NobodyYet nobody;
  return nobody;
}

bool Rooms::MayComeBack(const RoomRequest& request,
                        std::chrono::steady_clock::time_point now) const {
  return shared_ && !request.Room.empty() && (!name_ || request.Room.front() == name_) &&
         !rooms_.contains(request.Room) && now - started_ < RoomBackWithin;
}

bool Rooms::HostShows(const RoomRequest& request) const {
  auto found = rooms_.find(request.Room);
  if (found != rooms_.end()) {
    const Room& room = *found->second;
    return room.Seats[HostSeat] && room.Tokens[HostSeat] == request.Token;
  }
  return (!name_ || request.Room.front() == name_) &&
         tokens_.Opens(request.Room, HostSeat, request.Token);
}

Refusal Rooms::Reopen(RoomMember& member, const RoomRequest& request,
                      const std::vector<std::string>& log, Seating& seating) {
  if (rooms_.contains(request.Room)) {
    return Rejoin(member, {RoomOp::Rejoin, request.Room, request.Token}, seating);
  }
  // An unknown room and a wrong token are told alike, as for a rejoin.
  if (!HostShows(request)) return Refusal::NoSuchSeat;
  if (!opening_) return Refusal::Draining;
  if (rooms_.size() >= limits::Rooms) return Refusal::TooManyRooms;
  auto room = std::make_unique<Room>();
  room->Code = request.Room;
  room->Key = request.Key;
  room->Since = std::chrono::steady_clock::now();
  for (const std::string& message : log) {
    if (!LogMessage(message) || !room->Log.Append(message)) return Refusal::LogFull;
  }
  room->Seats[HostSeat] = &member;
  room->Tokens[HostSeat] = request.Token;
  for (std::size_t each = 0; each < request.Seats.size(); ++each) {
    const int seat = request.Seats[each];
    room->Seats[seat] = &Unclaimed();
    room->Away[seat] = true;
    room->Locks[seat] = request.Locks[each];
  }
  Room& opened = *room;
  rooms_.emplace(opened.Code, std::move(room));
  ++tally_.Opened;
  ++tally_.Reopened;
  if (log_) {
    *log_ << "orvan-server: room " << opened.Code << " opened again by its host, "
          << opened.Log.Count() << " key messages (" << rooms_.size() << " open)\n";
  }
  seating = {&opened, HostSeat};
  Welcome(member, opened, HostSeat);
  return Refusal::None;
}

void Rooms::GiveUpUnclaimed(const std::string& code) {
  auto found = rooms_.find(code);
  if (found == rooms_.end()) return;
  Room& room = *found->second;
  for (int seat = HostSeat; seat <= MaxSeats; ++seat) {
    if (room.Seats[seat] != &Unclaimed()) continue;
    Seating seating{&room, seat};
    Leave(Unclaimed(), seating);
    if (!rooms_.contains(code)) return;  // the last one gone: the room ended with it
  }
}
