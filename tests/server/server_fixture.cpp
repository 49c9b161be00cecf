/*
 * Starts a server process for each test and connects members to it. SetUp lays out a temporary
 * tree and serves its `site` subfolder; Host goes through Member, which connects to that server's
 * port and reads one answer. TearDown stops the server before it removes the tree the server was
 * given.
 */
#include "server_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

// The page folder is just the system's temporary directory, so this works without SetUp's tree.
std::unique_ptr<ServerProcess> ServerHolding(const std::string& ms) {
  return std::make_unique<ServerProcess>(
      ORVAN_SERVER_EXE,
      std::vector<std::string>{"--site", std::filesystem::temp_directory_path().string(),
                               "--drop-silent-after", ms, "--keep-seat-for", ms});
}

void ServerTest::SetUp() {
  site_ = std::filesystem::temp_directory_path() /
          ("orvan-server-test-" + std::to_string(getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // An earlier process with the same id may have left a tree of this name behind.
  std::filesystem::remove_all(site_);
  std::filesystem::create_directories(site_ / "site");
  server_ = std::make_unique<ServerProcess>(ORVAN_SERVER_EXE,
                                            std::vector<std::string>{"--site", site_ / "site"});
  ASSERT_NE(server_->Port(), 0) << "orvan-server did not start";
}

void ServerTest::TearDown() {
  if (server_) {
    EXPECT_TRUE(server_->Running()) << "orvan-server ended during the test";
    // Stopped, it ends cleanly: every session and room let go (sanitizer builds check this).
    int status = server_->Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
  }
  std::filesystem::remove_all(site_);
}

std::unique_ptr<TestClient> ServerTest::Member(const RoomRequest& request,
                                               std::optional<RoomNotice>& answer) {
  auto client = std::make_unique<TestClient>(Port());
  EXPECT_TRUE(client->Connected());
  answer = client->Ask(request);
  return client;
}

std::unique_ptr<TestClient> ServerTest::Host(RoomNotice& welcome) {
  std::optional<RoomNotice> answer;
  auto host = Member({RoomOp::Host, {}}, answer);
  EXPECT_TRUE(answer && answer->Op == NoticeOp::Welcome);
  // Without an answer `welcome` keeps what the caller had in it.
  if (answer) welcome = *answer;
  return host;
}
