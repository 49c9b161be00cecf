// A quick match as its members see it over real sockets: the first opens a public room as its
// host, the next take its guest seats, and once it is full the next opens another; a room a
// host opened for an invite is never offered.
#include <gtest/gtest.h>

#include <optional>

#include "expected_notices.h"
#include "server_fixture.h"

namespace {

using QuickMatch = ServerTest;

TEST_F(QuickMatch, StrangersFillOneRoomAndInviteRoomsStayPrivate) {
  RoomNotice invite;
  auto host = Host(invite);
  std::optional<RoomNotice> first;
  auto opener = Member({RoomOp::Quick, {}}, first);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->Op, NoticeOp::Welcome);
  EXPECT_NE(first->Room, invite.Room) << "a room for an invite was offered";
  EXPECT_EQ(Untokened(first), Welcome(first->Room, 1, {1}));
  EXPECT_FALSE(first->Key.empty()) << "the quick match's host gets the room's invite too";

  std::optional<RoomNotice> answer;
  auto second = Member({RoomOp::Quick, {}}, answer);
  EXPECT_EQ(Untokened(answer), Welcome(first->Room, 2, {1, 2}));
  EXPECT_EQ(opener->ReadNotice(), Arrived(2));
  auto third = Member({RoomOp::Quick, {}}, answer);
  EXPECT_EQ(Untokened(answer), Welcome(first->Room, 3, {1, 2, 3}));

  auto fourth = Member({RoomOp::Quick, {}}, answer);
  ASSERT_TRUE(answer);
  EXPECT_NE(answer->Room, first->Room);
  EXPECT_NE(answer->Room, invite.Room);
  EXPECT_EQ(answer->Seat, 1);
}

}  // namespace
