// A room lost with its server process, opened again by its host on another process of the same
// name and room secret: only its host can, only there, and only its guests' current tokens take
// their seats back; a member who asked before the host came back is let in once it has.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "expected_notices.h"
#include "server_fixture.h"

namespace {

class ReopenedRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    secret_ = std::filesystem::temp_directory_path() /
              ("orvan-reopen-secret-" + std::to_string(getpid()));
    std::ofstream(secret_) << "a secret the site's processes share";
  }
  void TearDown() override { std::filesystem::remove(secret_); }

  std::unique_ptr<ServerProcess> Named(const std::string& name) {
    auto server = std::make_unique<ServerProcess>(
        ORVAN_SERVER_EXE,
        std::vector<std::string>{"--site", std::filesystem::temp_directory_path().string(),
                                 "--name", name, "--room-secret-file", secret_.string()});
    EXPECT_NE(server->Port(), 0) << "orvan-server did not start";
    return server;
  }

  std::filesystem::path secret_;
};

std::optional<TestMessage> ReadBinary(TestClient& client) {
  auto message = client.Read();
  while (message && message->Text) message = client.Read();
  return message;
}

TEST_F(ReopenedRoom, ComesBackForItsHostAloneAndTakesItsGuestsCurrentTokens) {
  RoomNotice hostWelcome, guest2Welcome, staleWelcome, guest3Welcome;
  std::string lock2, lock3;
  {
    auto lost = Named("A");
    TestClient host(lost->Port());
    hostWelcome = *host.Ask({RoomOp::Host, {}});
    const std::string room = hostWelcome.Room;
    TestClient guest2(lost->Port());
    guest2Welcome = *guest2.Ask({RoomOp::Join, room});
    ASSERT_EQ(host.ReadNotice(), Arrived(2));
    lock2 = host.Locks.front();
    // Seat 3 is given up by its first guest and taken by another: the first one's token is
    // stale, though the site's secret made it.
    {
      TestClient stale(lost->Port());
      staleWelcome = *stale.Ask({RoomOp::Join, room});
      ASSERT_EQ(host.ReadNotice(), Arrived(3));
      ASSERT_TRUE(stale.Close());
      ASSERT_EQ(host.ReadNotice(), Left(3));
    }
    TestClient guest3(lost->Port());
    guest3Welcome = *guest3.Ask({RoomOp::Join, room});
    ASSERT_EQ(host.ReadNotice(), Arrived(3));
    lock3 = host.Locks.front();
    ASSERT_EQ(guest3Welcome.Seat, 3);
    EXPECT_NE(lock3, staleWelcome.Token.substr(0, 16));
    EXPECT_EQ(lost->Stop(), 0) << "the lost process stopped at once";
  }
  const std::string room = hostWelcome.Room;
  const std::string hostLog = Stamped('K', 1, "host"), guestLog = Stamped('K', 2, "guest");
  RoomRequest reopen{RoomOp::Reopen, room, hostWelcome.Token, hostWelcome.Key, {2, 3},
                     {lock2, lock3}, 2};

  auto back = Named("A");
  // A guest that asks before its host is back is let in once the host has opened the room.
  TestClient early(back->Port());
  ASSERT_TRUE(early.SendText(PrintRoomRequest({RoomOp::Rejoin, room, guest2Welcome.Token})));
  // Nobody else opens it: not with a token the secret did not make, not with the guest's, and
  // not on a process of another name; and a stranger's log is not waited for.
  for (const std::string& token : {std::string(32, 'a'), guest2Welcome.Token}) {
    RoomRequest stranger = reopen;
    stranger.Token = token;
    TestClient other(back->Port());
    EXPECT_EQ(other.Ask(stranger), Refused("no such seat")) << token;
  }
  {
    auto elsewhere = Named("B");
    RoomRequest whole = reopen;
    whole.Log = 0;
    TestClient other(elsewhere->Port());
    EXPECT_EQ(other.Ask(whole), Refused("no such seat"));
  }

  TestClient host(back->Port());
  ASSERT_TRUE(host.SendText(PrintRoomRequest(reopen)));
  ASSERT_TRUE(host.SendBinary(hostLog));
  ASSERT_TRUE(host.SendBinary(guestLog));
  EXPECT_EQ(Untokened(host.ReadNotice()), Welcome(room, 1, {1, 2, 3}, 2));
  EXPECT_EQ(host.Locks, (std::vector<std::string>{hostWelcome.Token.substr(0, 16), lock2, lock3}));
  EXPECT_EQ(ReadBinary(host)->Bytes, hostLog);
  EXPECT_EQ(ReadBinary(host)->Bytes, guestLog);

  EXPECT_EQ(Untokened(early.ReadNotice()), Welcome(room, 2, {1, 2, 3}, 2));
  EXPECT_EQ(ReadBinary(early)->Bytes, hostLog);
  EXPECT_EQ(ReadBinary(early)->Bytes, guestLog);

  TestClient stale(back->Port());
  EXPECT_EQ(stale.Ask({RoomOp::Rejoin, room, staleWelcome.Token}), Refused("no such seat"));
  TestClient guest3(back->Port());
  EXPECT_EQ(Untokened(guest3.Ask({RoomOp::Rejoin, room, guest3Welcome.Token})),
            Welcome(room, 3, {1, 2, 3}, 2));
  TestClient watcher(back->Port());
  EXPECT_EQ(Untokened(watcher.Ask({RoomOp::Watch, room, {}, hostWelcome.Key})),
            Welcome(room, 0, {1, 2, 3}, 2));

  // The room lives again: a key message goes round and into the log.
  ASSERT_TRUE(early.SendBinary("Kagain"));
  for (TestClient* other : {&guest3, &watcher}) {
    EXPECT_EQ(ReadBinary(*other)->Bytes, hostLog);
    EXPECT_EQ(ReadBinary(*other)->Bytes, guestLog);
  }
  for (TestClient* other : {&host, &guest3, &watcher}) {
    EXPECT_EQ(ReadBinary(*other)->Bytes, Stamped('K', 2, "again"));
  }
  // Open now, it is not opened again by a wrong token.
  RoomRequest wrong = reopen;
  wrong.Token = std::string(32, 'b');
  wrong.Log = 0;
  TestClient other(back->Port());
  EXPECT_EQ(other.Ask(wrong), Refused("no such seat"));
}

}  // namespace
