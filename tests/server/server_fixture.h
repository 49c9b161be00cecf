#pragma once
// Each test's own orvan-server on a free port, serving a temporary page folder; a test owns its
// server, so one test's guesses or floods never reach another's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server_process.h"
#include "test_client.h"

// An orvan-server of its own that drops a silent seat, and keeps a broken one's, for `ms`.
std::unique_ptr<ServerProcess> ServerHolding(const std::string& ms);

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::uint16_t Port() const { return server_->Port(); }
  // A new member: connected, its request sent and the answer read.
  std::unique_ptr<TestClient> Member(const RoomRequest& request, std::optional<RoomNotice>& answer);
  // A host with its room open; its welcome in `welcome`.
  std::unique_ptr<TestClient> Host(RoomNotice& welcome);

  std::filesystem::path site_;
  std::unique_ptr<ServerProcess> server_;
};
