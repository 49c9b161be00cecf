// Connections from one address, idle or sending their request's header a byte at a time, never
// keep another address out: past a cap they are closed at once, and an unfinished request is
// closed after a short while.
#include <gtest/gtest.h>

#include <algorithm>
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
