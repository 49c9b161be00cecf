// The host's copy of its room: what it asks the server to open again, as the server's own log
// and seats would have it.
#include "room_client/host_room_copy.h"

#include <gtest/gtest.h>

namespace {

const std::string HostToken = "00112233445566778899aabbccddeeff";
const std::string Key = "fedcba9876543210fedcba9876543210";

RoomNotice HostWelcome(std::vector<int> seats, std::vector<std::string> locks, int log = 0) {
  RoomNotice welcome{NoticeOp::Welcome, "ABCDEF", HostSeat, std::move(seats), {},
                     HostToken,         log,      Key};
  welcome.Locks = std::move(locks);
  return welcome;
}

RoomNotice Arrived(int seat, std::string lock) {
  RoomNotice arrived{NoticeOp::Arrived, {}, seat, {}, {}};
  arrived.Locks = {std::move(lock)};
  return arrived;
}

TEST(HostRoomCopy, AsksForTheRoomAsTheServerHadIt) {
  HostRoomCopy copy;
  copy.Welcomed(HostWelcome({1}, {"0011223344556677"}));
  copy.Sent("Kseed");
  copy.Sent("Tprogress");  // not kept: the log has key messages alone
  copy.Heard(Arrived(2, "aaaaaaaaaaaaaaaa"));
  copy.Heard(Arrived(3, "bbbbbbbbbbbbbbbb"));
  copy.Received(std::string("K\x02guest", 7));
  copy.Received(std::string("T\x03guest", 7));
  copy.Heard({NoticeOp::Left, {}, 3, {}, {}});
  copy.Heard(Arrived(3, "cccccccccccccccc"));
  copy.Heard(Arrived(WatcherSeat, {}));
  ASSERT_TRUE(copy.Whole());
  EXPECT_EQ(copy.Reopen(), (RoomRequest{RoomOp::Reopen,
                                        "ABCDEF",
                                        HostToken,
                                        Key,
                                        {2, 3},
                                        {"aaaaaaaaaaaaaaaa", "cccccccccccccccc"},
                                        2}));
  EXPECT_EQ(copy.Log(),
            (std::vector<std::string>{std::string("K\x01seed", 6), std::string("K\x02guest", 7)}));

  // A welcome again (a rejoin) brings the server's whole log: the copy starts over from it.
  copy.Welcomed(HostWelcome({1, 2}, {"0011223344556677", "dddddddddddddddd"}, 1));
  copy.Received(std::string("K\x02only", 6));
  EXPECT_EQ(copy.Reopen().Seats, std::vector<int>{2});
  EXPECT_EQ(copy.Reopen().Locks, std::vector<std::string>{"dddddddddddddddd"});
  EXPECT_EQ(copy.Log(), std::vector<std::string>{std::string("K\x02only", 6)});
}

TEST(HostRoomCopy, KeepsNoMoreThanTheServersLogAndNothingForAGuest) {
  HostRoomCopy host;
  host.Welcomed(HostWelcome({1}, {"0011223344556677"}));
  const std::string message(1000, 'K');
  // Each message costs its bytes and two of length, as on the server.
  const std::size_t fit = RoomLogBytes / (message.size() + 1 + 2);
  for (std::size_t each = 0; each < fit; ++each) host.Sent(message);
  EXPECT_TRUE(host.Whole()) << "as much as the server's log holds";
  host.Sent(message);
  EXPECT_FALSE(host.Whole()) << "past the server's log, no room can be opened again";

  HostRoomCopy full;
  full.Welcomed(HostWelcome({1}, {"0011223344556677"}));
  full.Heard({NoticeOp::LogFull, {}, WatcherSeat, {}, {}});
  EXPECT_FALSE(full.Whole()) << "the server let the log go";

  HostRoomCopy guest;
  RoomNotice welcome{NoticeOp::Welcome, "ABCDEF", 2, {1, 2}, {}, HostToken, 0};
  guest.Welcomed(welcome);
  guest.Sent("Kmine");
  EXPECT_FALSE(guest.Whole()) << "only the host opens a room again";
}

}  // namespace
