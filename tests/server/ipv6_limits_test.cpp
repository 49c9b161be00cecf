// The per-address limits where one owner holds a whole IPv6 /64: in a network namespace of the
// test's own (root and unshare needed, else skipped), where fd00:6::/64 and fd00:7::/64 are
// this machine's, connections and guesses from many addresses of one /64 count as one address's,
// and another /64 is served meanwhile.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected_notices.h"
#include "raw_connection.h"
#include "server_limits.h"
#include "server_process.h"
#include "test_client.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* InOwnNamespace = "ORVAN_TEST_OWN_NETNS";
const std::string Server = "fd00:6::1";

// The `n`th address of the /64 `prefix` ("fd00:6::"), none of them the server's.
std::string Nth(const std::string& prefix, int n) {
  return prefix + "1:" + std::to_string(n);
}

TEST(Ipv6Slash64, IsOneAddressForGuessesAndConnections) {
  if (std::getenv(InOwnNamespace) == nullptr) {
    if (geteuid() != 0 || std::system("unshare --net true 2>/dev/null") != 0) {
      GTEST_SKIP() << "needs root and unshare for a network namespace of its own";
    }
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const int status = std::system(("unshare --net env " + std::string(InOwnNamespace) + "=1 '" +
                                    self + "' --gtest_filter=Ipv6Slash64.*")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    return;
  }
  ASSERT_EQ(std::system("ip link set lo up && ip addr add fd00:6::1/64 dev lo nodad && "
                        "ip addr add fd00:7::1/64 dev lo nodad && "
                        "ip -6 route add local fd00:6::/64 dev lo && "
                        "ip -6 route add local fd00:7::/64 dev lo"),
            0);
  ServerProcess server(ORVAN_SERVER_EXE, {"--site", std::filesystem::temp_directory_path().string(),
                                          "--listen", "::", "--no-udp"});
  const std::uint16_t port = server.Port();
  ASSERT_NE(port, 0);

  // Half a header from each of many addresses of the /64: past the cap they are closed at once,
  // and another /64 is served.
  constexpr std::size_t Beyond = 4;
  std::vector<std::unique_ptr<RawConnection>> hogs;
  for (std::size_t i = 0; i < limits::ConnectionsPerAddress + Beyond; ++i) {
    hogs.push_back(std::make_unique<RawConnection>(port, Nth("fd00:6::", 2000 + i), 0, Server));
    ASSERT_TRUE(hogs.back()->Connected());
    hogs.back()->Send("GET / HTTP/1.1\r\n");
  }
  const auto deadline = std::chrono::steady_clock::now() + 3s;
  auto closed = [&hogs] {
    return std::count_if(hogs.begin(), hogs.end(), [](auto& each) { return each->ClosedNow(); });
  };
  while (closed() < static_cast<long>(Beyond) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(closed(), static_cast<long>(Beyond));
  RawConnection other(port, "fd00:7::3", 0, Server);
  ASSERT_TRUE(other.Send("GET /missing HTTP/1.1\r\nHost: [fd00:6::1]\r\n\r\n"));
  EXPECT_TRUE(other.ReadUntil("\r\n\r\n", AnswerWait));
  EXPECT_TRUE(other.Received().starts_with("HTTP/1.1 404")) << other.Received();

  // Once they are gone the /64 is served again.
  hogs.clear();
  bool served = false;
  for (int i = 0; !served && std::chrono::steady_clock::now() < deadline + AnswerWait; ++i) {
    RawConnection again(port, Nth("fd00:6::", 3000 + i), 0, Server);
    served = again.Send("GET /missing HTTP/1.1\r\nHost: [fd00:6::1]\r\n\r\n") &&
             again.ReadUntil("HTTP/1.1 404", 1s);
  }
  ASSERT_TRUE(served);

  // A room hosted from another /64, then as many wrong codes as one address may try, each from
  // an address of its own in fd00:6::/64.
  TestClient host(port, "fd00:7::1", Server);
  const auto welcome = host.Ask({RoomOp::Host, {}});
  ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
  std::string wrong = welcome->Room;
  wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
  for (int i = 1; i <= limits::GuessBurst; ++i) {
    TestClient guess(port, Nth("fd00:6::", i), Server);
    ASSERT_TRUE(guess.Connected());
    EXPECT_EQ(guess.Ask({RoomOp::Join, wrong}), Refused("no such room")) << i;
  }
  TestClient right(port, Nth("fd00:6::", 1000), Server);
  EXPECT_EQ(right.Ask({RoomOp::Watch, welcome->Room}), Refused("too many attempts"));
  TestClient elsewhere(port, "fd00:7::2", Server);
  const auto watched = elsewhere.Ask({RoomOp::Watch, welcome->Room});
  ASSERT_TRUE(watched);
  EXPECT_EQ(watched->Op, NoticeOp::Welcome);
}

}  // namespace
