// A server with a name (--name): every code it opens starts with it, and members may name the
// room in the upgrade's address as well, as they do for a balancer in front of several servers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "expected_notices.h"
#include "rooms/room_code.h"
#include "server_fixture.h"

namespace {

TEST(NamedServer, CodesStartWithItsNameAndJoinsNameTheRoomInTheAddress) {
  ServerProcess server(ORVAN_SERVER_EXE,
                       {"--site", std::filesystem::temp_directory_path().string(), "--name", "Q"});
  ASSERT_NE(server.Port(), 0) << "orvan-server did not start";
  std::set<std::string> codes;
  std::vector<std::unique_ptr<TestClient>> hosts;
  for (int each = 0; each < 12; ++each) {
    hosts.push_back(std::make_unique<TestClient>(server.Port()));
    auto welcome = hosts.back()->Ask({RoomOp::Host, {}});
    ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
    ASSERT_EQ(welcome->Room.size(), RoomCodeLength);
    EXPECT_EQ(welcome->Room[0], 'Q') << welcome->Room;
    EXPECT_TRUE(NormalRoomCode(welcome->Room)) << welcome->Room;
    codes.insert(welcome->Room);
  }
  // The rest of a code is drawn: twelve rooms, twelve codes (31^5 of them).
  EXPECT_EQ(codes.size(), 12u);
  const std::string room = *codes.begin();
  TestClient guest(server.Port(), 0, "/rooms?room=" + room);
  EXPECT_EQ(Untokened(guest.Ask({RoomOp::Join, room})), Welcome(room, 2, {1, 2}));
  TestClient watcher(server.Port(), 0, "/rooms?room=" + room);
  EXPECT_EQ(watcher.Ask({RoomOp::Watch, room})->Op, NoticeOp::Welcome);
}

TEST(NamedServer, ANameOutsideTheAlphabetIsRefused) {
  for (const char* name : {"O", "q", "QQ", "", "0"}) {
    ServerProcess server(ORVAN_SERVER_EXE, {"--name", name});
    EXPECT_EQ(server.Port(), 0) << "started with --name '" << name << "'";
    const int status = server.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << name << ": " << status;
  }
}

}  // namespace
