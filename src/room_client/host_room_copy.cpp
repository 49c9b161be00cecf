/*
 * Builds the host's copy of its room from what passes over the connection. Received and Sent both
 * feed Keep, which holds only key messages in their stamped form, while Welcomed and Heard track
 * the guests' locks. Reopen turns the result into a request.
 */
#include "room_client/host_room_copy.h"

#include <utility>

namespace {

bool KeysIn(std::string_view message) {
  return !message.empty() && message.front() == static_cast<char>(KeysMessage);
}

}  // namespace

void HostRoomCopy::Welcomed(const RoomNotice& welcome) {
  host_ = welcome.Seat == HostSeat && !welcome.Token.empty() && !welcome.Key.empty();
  room_ = welcome.Room;
  token_ = welcome.Token;
  key_ = welcome.Key;
  locks_ = {};
  // Seats and Locks pair up by index, so the walk ends with the shorter list; the range check
  // keeps the seat inside locks_.
  for (std::size_t each = 0; each < welcome.Seats.size() && each < welcome.Locks.size(); ++each) {
    const int seat = welcome.Seats[each];
    if (seat > HostSeat && seat <= MaxSeats) locks_[seat] = welcome.Locks[each];
  }
  log_.clear();
  bytes_ = 0;
}

void HostRoomCopy::Heard(const RoomNotice& notice) {
  const bool guest = notice.Seat > HostSeat && notice.Seat <= MaxSeats;
  if (notice.Op == NoticeOp::Arrived && guest && !notice.Locks.empty()) {
    locks_[notice.Seat] = notice.Locks.front();
  }
  if (notice.Op == NoticeOp::Left && guest) locks_[notice.Seat].clear();
  if (notice.Op == NoticeOp::LogFull) {
    full_ = true;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<std::string>().swap(log_);
  }
}

void HostRoomCopy::Received(std::string_view stamped) {
  if (KeysIn(stamped)) Keep(std::string(stamped));
}

void HostRoomCopy::Sent(std::string_view message) {
  if (!host_ || !KeysIn(message)) return;
  std::string stamped = StampedMessage(message, HostSeat);
  Keep(std::move(stamped));
}

void HostRoomCopy::Keep(std::string stamped) {
  if (!host_ || full_) return;
  // A stamped message of 10 bytes counts as 12. The sum is tested before storing, so the message
  // that passes the limit drops the whole log: one with a gap could not restore the room.
  bytes_ += 2 + stamped.size();
  if (bytes_ > RoomLogBytes) {
    full_ = true;
    std::vector<std::string>().swap(log_);
    return;
  }
  log_.push_back(std::move(stamped));
}

RoomRequest HostRoomCopy::Reopen() const {
  RoomRequest request{RoomOp::Reopen, room_, token_, key_};
  for (int seat = HostSeat + 1; seat <= MaxSeats; ++seat) {
    if (locks_[seat].empty()) continue;
    request.Seats.push_back(seat);
    request.Locks.push_back(locks_[seat]);
  }
  // Tells how many log messages follow the request, so Log() must be sent unchanged right after
  // it.
  request.Log = static_cast<int>(log_.size());
  return request;
}
