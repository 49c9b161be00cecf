// SIGTERM with a drain limit: the open room plays on, new hosts are refused, /health says 503,
// and the server ends (status 0) once the room has; a second SIGTERM, or the limit, ends it
// at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "expected_notices.h"
#include "server_fixture.h"

namespace {

constexpr std::chrono::seconds Bound{15};

// True once `done` holds, looked at until the bound.
bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + Bound;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

class Drain : public ::testing::Test {
 protected:
  void Start(const std::string& limit) {
    server_ = std::make_unique<ServerProcess>(
        ORVAN_SERVER_EXE,
        std::vector<std::string>{"--site", std::filesystem::temp_directory_path().string(),
                                 "--drain-limit", limit});
    ASSERT_NE(server_->Port(), 0) << "orvan-server did not start";
    host_ = std::make_unique<TestClient>(server_->Port());
    welcome_ = host_->Ask({RoomOp::Host, {}});
    ASSERT_TRUE(welcome_ && welcome_->Op == NoticeOp::Welcome);
    guest_ = std::make_unique<TestClient>(server_->Port());
    ASSERT_TRUE(guest_->Ask({RoomOp::Join, welcome_->Room}));
    ASSERT_EQ(host_->ReadNotice(), Arrived(2));
  }

  // SIGTERM, and the server draining as its health check says.
  void Terminate() {
    ASSERT_EQ(HttpGet(server_->Port(), "/health").Status, 200);
    kill(server_->Pid(), SIGTERM);
    ASSERT_TRUE(Eventually([&] { return HttpGet(server_->Port(), "/health").Status == 503; }));
  }

  // The server's exit status once it ended, or -1 when it did not within the bound.
  int Ended() {
    if (!Eventually([&] { return !server_->Running(); })) return -1;
    return server_->Stop();
  }

  std::unique_ptr<ServerProcess> server_;
  std::unique_ptr<TestClient> host_, guest_;
  std::optional<RoomNotice> welcome_;
};

TEST_F(Drain, RoomPlaysOnNewHostsAreRefusedAndTheServerEndsWithTheRoom) {
  Start("60");
  Terminate();
  // The room plays on, and takes a watcher; a new host is told to go elsewhere.
  ASSERT_TRUE(host_->SendBinary("T1"));
  auto relayed = guest_->Read();
  ASSERT_TRUE(relayed && !relayed->Text);
  EXPECT_EQ(relayed->Bytes, std::string("T\x01") + "1");
  TestClient watcher(server_->Port());
  EXPECT_EQ(watcher.Ask({RoomOp::Watch, welcome_->Room})->Op, NoticeOp::Welcome);
  TestClient late(server_->Port());
  EXPECT_EQ(late.Ask({RoomOp::Host, {}}), Refused("server stopping"));
  EXPECT_TRUE(server_->Running());
  EXPECT_TRUE(watcher.Close());
  EXPECT_TRUE(guest_->Close());
  EXPECT_TRUE(server_->Running()) << "ended with the host still in its room";
  EXPECT_TRUE(host_->Close());
  const int status = Ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
}

TEST_F(Drain, ASecondSigtermEndsAtOnce) {
  Start("60");
  Terminate();
  kill(server_->Pid(), SIGTERM);
  const int status = Ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
  EXPECT_TRUE(guest_->WaitClosed());
}

TEST_F(Drain, TheLimitEndsTheRoomsLeft) {
  Start("1");
  Terminate();
  const int status = Ended();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
  EXPECT_TRUE(host_->WaitClosed());
}

}  // namespace
