// Connections from one address, idle or sending their request's header a byte at a time, never
// keep another address out: past a cap they are closed at once, and an unfinished request is
// closed after a short while.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "raw_connection.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using ConnectionLimits = ServerTest;

std::size_t ClosedAmong(std::vector<std::unique_ptr<RawConnection>>& connections) {
  return std::count_if(connections.begin(), connections.end(),
                       [](auto& each) { return each->ClosedNow(); });
}

TEST_F(ConnectionLimits, OneAddressNeverLocksOutAnother) {
  constexpr std::size_t Beyond = 8;
  const auto start = Clock::now();
  std::vector<std::unique_ptr<RawConnection>> hogs;
  for (std::size_t i = 0; i < limits::ConnectionsPerAddress + Beyond; ++i) {
    hogs.push_back(std::make_unique<RawConnection>(Port(), "127.0.0.2"));
    ASSERT_TRUE(hogs.back()->Connected());
    ASSERT_TRUE(hogs.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  // Those past the cap are closed at once, the others wait for the rest of their header.
  const auto deadline = Clock::now() + 3s;
  while (ClosedAmong(hogs) < Beyond && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(ClosedAmong(hogs), Beyond);
  EXPECT_TRUE(
      std::all_of(hogs.end() - Beyond, hogs.end(), [](auto& each) { return each->ClosedNow(); }));

  // Another address is served meanwhile.
  RawConnection other(Port(), "127.0.0.3");
  ASSERT_TRUE(other.Send("GET /missing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(other.ReadUntil("\r\n\r\n", AnswerWait));
  EXPECT_TRUE(other.Received().starts_with("HTTP/1.1 404")) << other.Received();

  // The unfinished requests are closed once their time is up, well before it would take them
  // to be let go otherwise.
  const auto closedBy = start + limits::RequestWithin + 3s;
  for (auto& each : hogs) {
    EXPECT_TRUE(each->ReadToEnd(
        std::chrono::duration_cast<std::chrono::milliseconds>(closedBy - Clock::now())));
  }
  EXPECT_LT(Clock::now() - start, limits::RequestWithin + 3s);
  // And the address may connect again.
  RawConnection again(Port(), "127.0.0.2");
  ASSERT_TRUE(again.Send("GET /missing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(again.ReadUntil("\r\n\r\n", AnswerWait));
  EXPECT_TRUE(again.Received().starts_with("HTTP/1.1 404"));
}

// Behind a trusted proxy the cap holds for each member its X-Forwarded-For names, not for the
// proxy: one member past it is refused, others come on through the same proxy; a request from
// the proxy naming no member is refused, and from anyone else the header counts for nothing.
TEST(TrustedProxy, CapsEachForwardedMemberAndNotTheProxy) {
  ServerProcess server(ORVAN_SERVER_EXE, {"--site", std::filesystem::temp_directory_path().string(),
                                          "--trusted-proxy", "127.0.0.1"});
  ASSERT_NE(server.Port(), 0);
  const auto start = Clock::now();
  auto upgrade = [&server](const std::string& from, const std::string& forwarded) {
    auto connection = std::make_unique<RawConnection>(server.Port(), from);
    connection->Send(
        "GET /rooms HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
        "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
        "Sec-WebSocket-Version: 13\r\n" +
        forwarded + "\r\n");
    connection->ReadUntil("\r\n\r\n", AnswerWait);
    return connection;
  };
  auto status = [](const std::unique_ptr<RawConnection>& connection) {
    return connection->Received().substr(0, connection->Received().find("\r\n"));
  };
  const std::string member = "X-Forwarded-For: 203.0.113.9, 198.51.100.7\r\n";
  std::vector<std::unique_ptr<RawConnection>> held;
  for (std::size_t i = 0; i < limits::ConnectionsPerAddress; ++i) {
    held.push_back(upgrade("127.0.0.1", member));
    EXPECT_EQ(status(held.back()), "HTTP/1.1 101 Switching Protocols") << i;
  }
  EXPECT_EQ(status(upgrade("127.0.0.1", member)), "HTTP/1.1 429 Too Many Requests");
  EXPECT_EQ(status(upgrade("127.0.0.1", "X-Forwarded-For: 198.51.100.8\r\n")),
            "HTTP/1.1 101 Switching Protocols");
  EXPECT_EQ(status(upgrade("127.0.0.1", "")), "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(status(upgrade("127.0.0.1", "X-Forwarded-For: 198.51.100.7:80\r\n")),
            "HTTP/1.1 400 Bad Request");
  EXPECT_EQ(status(upgrade("127.0.0.5", member)), "HTTP/1.1 101 Switching Protocols");
  // The proxy's own connections waiting for a request count neither against the proxy nor
  // against a member that shares its address (one on the proxy's machine).
  std::vector<std::unique_ptr<RawConnection>> waiting;
  for (std::size_t i = 0; i < limits::ConnectionsPerAddress; ++i) {
    waiting.push_back(std::make_unique<RawConnection>(server.Port(), "127.0.0.1"));
  }
  const std::string local = "X-Forwarded-For: 127.0.0.1\r\n";
  for (std::size_t i = 0; i < limits::ConnectionsPerAddress; ++i) {
    held.push_back(upgrade("127.0.0.1", local));
    EXPECT_EQ(status(held.back()), "HTTP/1.1 101 Switching Protocols") << i;
  }
  EXPECT_EQ(status(upgrade("127.0.0.1", local)), "HTTP/1.1 429 Too Many Requests");
  EXPECT_TRUE(
      std::none_of(waiting.begin(), waiting.end(), [](auto& each) { return each->ClosedNow(); }));
  // The upgraded ones wait for their first message only so long: past it the count is off.
  if (Clock::now() - start >= limits::Handshake) {
    GTEST_SKIP() << "the connections took longer than an upgraded one waits";
  }
}

TEST_F(ConnectionLimits, AHeaderSentAByteAtATimeHasNoMoreTime) {
  RawConnection slow(Port(), "127.0.0.4");
  const std::string request = "GET /missing HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  const auto start = Clock::now();
  bool closed = false;
  for (std::size_t i = 0; !closed && Clock::now() - start < 3 * limits::RequestWithin; ++i) {
    slow.Send(std::string(1, i < request.size() ? request[i] : 'x'));
    closed = slow.ReadToEnd(250ms);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(Clock::now() - start, limits::RequestWithin + 3s);
  EXPECT_EQ(slow.Received(), "");
}

}  // namespace
