#pragma once
// The server's notices and stamped messages as the room design writes them, for the server's
// tests to compare with what came, rather than printed by the code under test.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rooms/room_messages.h"

// A welcome; its token is random, so it is left out (see Untokened).
inline RoomNotice Welcome(const std::string& room, int seat, std::vector<int> seats, int log = 0) {
  RoomNotice notice{NoticeOp::Welcome, room, seat, std::move(seats), {}};
  notice.Log = log;
  return notice;
}
inline RoomNotice Arrived(int seat) {
  return {NoticeOp::Arrived, {}, seat, {}, {}};
}
inline RoomNotice Left(int seat) {
  return {NoticeOp::Left, {}, seat, {}, {}};
}
inline RoomNotice Refused(const std::string& reason) {
  return {NoticeOp::Refused, {}, WatcherSeat, {}, reason};
}

// [type][seat][rest].
inline std::string Stamped(char type, int seat, const std::string& rest) {
  return std::string(1, type) + static_cast<char>(seat) + rest;
}

// True when `token` is as a seat's is made: 32 lowercase hex digits.
inline bool LooksLikeSeatToken(std::string_view token) {
  return token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// `answer` without its token and key, once they are checked: a seat has a token, a watcher
// none; the host alone is given the room's key.
inline std::optional<RoomNotice> Untokened(std::optional<RoomNotice> answer) {
  if (!answer || answer->Op != NoticeOp::Welcome) return answer;
  if (answer->Seat == HostSeat) {
    EXPECT_TRUE(LooksLikeSeatToken(answer->Key)) << answer->Key;
  } else {
    EXPECT_EQ(answer->Key, "") << "only the host invites";
  }
  answer->Key.clear();
  if (answer->Seat == WatcherSeat) {
    EXPECT_EQ(answer->Token, "") << "a watcher has no seat to take again";
  } else {
    EXPECT_TRUE(LooksLikeSeatToken(answer->Token)) << answer->Token;
  }
  // Each taken seat has a lock, its own the first half of its token (TestClient has taken them
  // out already, and checked them so).
  if (!answer->Locks.empty()) {
    EXPECT_EQ(answer->Locks.size(), answer->Seats.size()) << "a lock for each taken seat";
  }
  for (std::size_t each = 0; each < answer->Locks.size() && each < answer->Seats.size(); ++each) {
    if (answer->Seats[each] == answer->Seat) {
      EXPECT_EQ(answer->Locks[each], answer->Token.substr(0, 16)) << "the own seat's lock";
    }
  }
  answer->Locks.clear();
  answer->Token.clear();
  return answer;
}

// An arrival without its lock, once checked: a seat has one, a watcher none.
inline RoomNotice Unlocked(RoomNotice arrived) {
  EXPECT_EQ(arrived.Locks.size(), arrived.Seat == WatcherSeat ? 0U : 1U) << "a seat's lock";
  arrived.Locks.clear();
  return arrived;
}
