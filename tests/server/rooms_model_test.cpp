// The rooms without sockets: members that only collect what they are sent, so the limits that
// take many messages (the key log's size, the number of rooms) are checked in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "heap_count.h"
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

TEST(RoomsModel, TheKeyLogHoldsLittleMoreThanItsMessagesAndCountsIt) {
  Rooms rooms;
  CollectingMember host;
  Seating hostSeat;
  ASSERT_EQ(rooms.Admit(host, {RoomOp::Host, {}}, hostSeat), Refusal::None);

  // A game's key messages are short: stamped, these take three bytes each.
  constexpr std::size_t Keys = 100'000;
  const std::string key = "Kx";
  const std::size_t before = HeapBytes();
  for (std::size_t i = 0; i < Keys; ++i) rooms.Relay(hostSeat, key);
  const std::size_t grown = HeapBytes() - before;
  EXPECT_LE(grown, 3 * Keys * (key.size() + 1)) << "bytes the log took on the heap";
  EXPECT_LE(rooms.LogsHeld(), grown);
  EXPECT_LE(grown - rooms.LogsHeld(), 4096u) << "the log counts what it holds";

  CollectingMember late;
  Seating lateSeat;
  ASSERT_EQ(rooms.Admit(late, {RoomOp::Watch, hostSeat.In->Code}, lateSeat), Refusal::None);
  ASSERT_EQ(late.Binary.size(), Keys);
  EXPECT_EQ(late.Binary.back(), std::string("K\x01x", 3));
}

TEST(RoomsModel, AFullLogLetsGoWhilePlayersPlayOnAndNoOneElseComes) {
  Rooms rooms;
  CollectingMember host, guest, watcher;
  Seating hostSeat, guestSeat, watcherSeat;
  ASSERT_EQ(rooms.Admit(host, {RoomOp::Host, {}}, hostSeat), Refusal::None);
  const std::string code = hostSeat.In->Code;
  ASSERT_EQ(rooms.Admit(guest, {RoomOp::Join, code}, guestSeat), Refusal::None);
  ASSERT_EQ(rooms.Admit(watcher, {RoomOp::Watch, code}, watcherSeat), Refusal::None);

  // Messages of the largest size, stamped, until the log is past its size, and on.
  const std::string key(MaxPeerMessageBytes, static_cast<char>(KeysMessage));
  const std::size_t past = limits::LogBytes / (MaxPeerMessageBytes + 1) + 10;
  for (std::size_t i = 0; i < past; ++i) rooms.Relay(hostSeat, key);
  EXPECT_EQ(guest.Binary.size(), past) << "every key message goes on to the players";
  EXPECT_EQ(watcher.Binary.size(), past);
  for (CollectingMember* member : {&host, &guest, &watcher}) {
    EXPECT_EQ(std::count(member->Text.begin(), member->Text.end(), LogFullNotice()), 1)
        << "each member is told once";
  }
  EXPECT_EQ(rooms.LogsHeld(), 0u) << "the full log is let go";

  // No one can come who would need all that was played.
  CollectingMember late;
  Seating lateSeat;
  const std::string token = hostSeat.In->Tokens[HostSeat];
  for (const RoomRequest& request :
       {RoomRequest{RoomOp::Join, code}, RoomRequest{RoomOp::Watch, code},
        RoomRequest{RoomOp::Rejoin, code, token}}) {
    EXPECT_EQ(rooms.Admit(late, request, lateSeat), Refusal::LogFull) << PrintRoomRequest(request);
  }
  EXPECT_EQ(RefusalReason(Refusal::LogFull), "log full");
  // Another room takes members as before.
  CollectingMember otherHost, otherWatcher;
  Seating otherSeat, otherWatcherSeat;
  ASSERT_EQ(rooms.Admit(otherHost, {RoomOp::Host, {}}, otherSeat), Refusal::None);
  EXPECT_EQ(rooms.Admit(otherWatcher, {RoomOp::Watch, otherSeat.In->Code}, otherWatcherSeat),
            Refusal::None);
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
