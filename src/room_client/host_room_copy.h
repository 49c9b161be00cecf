#pragma once
// What the host of a room keeps of it so that it can open it again should the server process
// holding it be lost: the room's log as the server keeps it (every key message, each stamped with
// its seat), the room's key, its own token and the locks of the seats taken. Each member has the
// whole key stream anyway; the host alone brings it back, as the one that proves itself.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rooms/room_messages.h"

class HostRoomCopy {
 public:
  // Its welcome, or one after a rejoin: the server's log follows it, and replaces what was kept.
  void Welcomed(const RoomNotice& welcome);
  // Any other notice: seats coming and going, the log let go.
  void Heard(const RoomNotice& notice);
  // A stamped binary message from the room.
  void Received(std::string_view stamped);
  // A message of the host's own ([type][rest]) as it goes out.
  void Sent(std::string_view message);

  // True when the room can be opened again from this copy: the host's own, with all its log.
  bool Whole() const { return host_ && !full_; }
  // The request that opens the room again; the log's messages follow it (Log()).
  RoomRequest Reopen() const;
  const std::vector<std::string>& Log() const { return log_; }

 private:
  void Keep(std::string stamped);

  bool host_ = false;
  bool full_ = false;  // the log passed the server's size and was let go
  std::string room_;
  std::string token_;
  std::string key_;
  std::array<std::string, MaxSeats + 1> locks_;  // of each taken guest's seat
  std::vector<std::string> log_;
  std::size_t bytes_ = 0;  // as the server counts its log
};
