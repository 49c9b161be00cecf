// A seat's UDP path goes to the UDP port its welcome names: behind a balancer (here a TCP
// forwarder, which carries no UDP) the address the member reached is not the process's own.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "room_client/room_connection.h"
#include "room_client/udp_room_link.h"
#include "server/server_fixture.h"
#include "server/tcp_forwarder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A port of loopback free now: the system's pick, let go again.
std::uint16_t FreePort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}

TEST(UdpEndpoint, AWelcomeNamesItAndTheSeatsPathGoesThere) {
  const std::uint16_t port = FreePort();
  const std::string endpoint = "127.0.0.1:" + std::to_string(port);
  // The last --port given is the one taken.
  ServerProcess server(ORVAN_SERVER_EXE,
                       {"--site", std::filesystem::temp_directory_path().string(), "--port",
                        std::to_string(port), "--udp-endpoint", endpoint});
  ASSERT_EQ(server.Port(), port) << "orvan-server did not start on the port it names";
  TcpForwarder balancer(port);
  const RoomAddress reached{"127.0.0.1", std::to_string(balancer.Port()), ""};
  std::string problem;
  auto connection = RoomConnection::Open(reached, {RoomOp::Host, {}}, 10s, problem);
  ASSERT_TRUE(connection) << problem;
  EXPECT_EQ(connection->Welcome().Udp, endpoint);

  UdpRoomLink link(std::move(connection), reached, true);
  const auto until = Clock::now() + 10s;
  while (!link.Attached() && Clock::now() < until) link.WaitAtMost(50ms);
  EXPECT_TRUE(link.Attached()) << "the path went to the address reached, where no UDP is";
  link.Close();
}

}  // namespace
