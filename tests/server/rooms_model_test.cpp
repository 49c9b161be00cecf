// The rooms without sockets: members that only collect what they are sent, so the limits that
// take many messages (the key log's size, the number of rooms) are checked in full.
#include <gtest/gtest.h>

#include <set>

#include "rooms.h"
#include "server_limits.h"

namespace {

struct CollectingMember : RoomMember {
  void Deliver(SharedBytes message, bool binary) override {
    (binary ? Binary : Text).push_back(*message);
  }
  std::vector<std::string> Binary, Text;
};

std::string LogFullNotice() {
  return PrintRoomNotice({NoticeOp::LogFull, {}, WatcherSeat, {}, {}});
}

}  // namespace

TEST(RoomsModel, TheKeyLogStopsAtItsSizeAndSaysSo) {
  Rooms rooms;
  CollectingMember host, watcher;
  Seating hostSeat, watcherSeat;
  ASSERT_EQ(rooms.Admit(host, {RoomOp::Host, {}}, hostSeat), Refusal::None);
  ASSERT_EQ(rooms.Admit(watcher, {RoomOp::Watch, hostSeat.In->Code}, watcherSeat), Refusal::None);

  // Stamped, a message of the largest size takes one byte more in the log.
  const std::string key(MaxPeerMessageBytes, static_cast<char>(KeysMessage));
  const std::size_t fits = limits::LogBytes / (MaxPeerMessageBytes + 1);
  for (std::size_t i = 0; i < fits; ++i) rooms.Relay(host, hostSeat, key);
  EXPECT_EQ(watcher.Binary.size(), fits);
  EXPECT_EQ(host.Text.back(), PrintRoomNotice({NoticeOp::Arrived, {}, 0, {}, {}}));

  rooms.Relay(host, hostSeat, key);
  EXPECT_EQ(watcher.Binary.size(), fits) << "a key past the log's end is not relayed either";
  EXPECT_EQ(host.Text.back(), LogFullNotice());
  rooms.Relay(host, hostSeat, "Tother");
  EXPECT_EQ(watcher.Binary.back(), std::string("T\x01other", 7)) << "other types go on";

  CollectingMember late;
  Seating lateSeat;
  ASSERT_EQ(rooms.Admit(late, {RoomOp::Watch, hostSeat.In->Code}, lateSeat), Refusal::None);
  EXPECT_EQ(late.Binary.size(), fits);
}

TEST(RoomsModel, RoomsAreLimitedAndEachHasItsOwnCode) {
  Rooms rooms;
  std::vector<CollectingMember> hosts(limits::Rooms + 1);
  std::vector<Seating> seats(limits::Rooms + 1);
  std::set<std::string> codes;
  for (std::size_t i = 0; i < limits::Rooms; ++i) {
    ASSERT_EQ(rooms.Admit(hosts[i], {RoomOp::Host, {}}, seats[i]), Refusal::None);
    codes.insert(seats[i].In->Code);
  }
  EXPECT_EQ(codes.size(), limits::Rooms);
  EXPECT_EQ(rooms.Admit(hosts.back(), {RoomOp::Host, {}}, seats.back()), Refusal::TooManyRooms);
  rooms.Leave(hosts[0], seats[0]);
  EXPECT_EQ(rooms.Count(), limits::Rooms - 1);
  EXPECT_EQ(rooms.Admit(hosts.back(), {RoomOp::Host, {}}, seats.back()), Refusal::None);
}
