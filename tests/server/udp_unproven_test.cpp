// ENet CONNECTs from sources that never show they can receive (forged ones, as a flood of
// someone else would send): each gets one datagram back, no larger than its own, and leaves no
// state that keeps a real member from its path. The sources are loopback addresses of the
// test's own; their CONNECTs are sent by ENet and what comes back is read from the socket
// without ENet, so nothing is ever acknowledged.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server_fixture.h"
#include "udp_test_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An ENet host on `from` that sends `connects` CONNECTs to the server and then never serves
// ENet again.
class Unproven {
 public:
  Unproven(const std::string& from, std::uint16_t port, std::size_t connects) {
    ENetAddress self{};
    enet_address_set_host_ip(&self, from.c_str());
    host_ = enet_host_create(&self, connects, 1, 0, 0);
    if (host_ == nullptr) return;
    ENetAddress server{};
    enet_address_set_host_ip(&server, "127.0.0.1");
    server.port = port;
    for (std::size_t i = 0; i < connects; ++i) enet_host_connect(host_, &server, 1, 0);
    enet_host_flush(host_);
  }
  ~Unproven() {
    if (host_ != nullptr) enet_host_destroy(host_);
  }
  Unproven(const Unproven&) = delete;
  Unproven& operator=(const Unproven&) = delete;

  bool Made() const { return host_ != nullptr; }
  std::size_t SentBytes() const { return host_->totalSentData; }
  // Reads every datagram that comes within `wait`, ENet never seeing one.
  void Collect(Clock::duration wait) {
    const auto deadline = Clock::now() + wait;
    while (Clock::now() < deadline) {
      enet_uint32 readable = ENET_SOCKET_WAIT_RECEIVE;
      if (enet_socket_wait(host_->socket, &readable, 10) != 0 || readable == 0) continue;
      unsigned char bytes[2048];
      ENetBuffer buffer{};
      buffer.data = bytes;
      buffer.dataLength = sizeof bytes;
      ENetAddress source{};
      const int got = enet_socket_receive(host_->socket, &source, &buffer, 1);
      if (got <= 0) continue;
      ++Datagrams;
      Bytes += static_cast<std::size_t>(got);
    }
  }
  int Datagrams = 0;
  std::size_t Bytes = 0;

 private:
  ENetHost* host_ = nullptr;
};

class UdpUnproven : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_EQ(enet_initialize(), 0);
  }
  void TearDown() override {
    enet_deinitialize();
    ServerTest::TearDown();
  }
};

TEST_F(UdpUnproven, ASourceGetsOneDatagramNoLargerThanItsOwn) {
  Unproven forged("127.0.3.1", Port(), 1);
  ASSERT_TRUE(forged.Made());
  // ENet would send its answer again after half a second, and again, for many seconds.
  forged.Collect(2500ms);
  EXPECT_EQ(forged.Datagrams, 1);
  EXPECT_LE(forged.Bytes, forged.SentBytes());
}

TEST_F(UdpUnproven, AFloodOfThemKeepsNoMemberFromItsPath) {
  // More than the server's table of paths holds, as many from each address as it allows one,
  // an address's at a time so that the server's socket takes them all.
  std::vector<std::unique_ptr<Unproven>> forged;
  for (int i = 1; i <= 100; ++i) {
    forged.push_back(std::make_unique<Unproven>("127.0.4." + std::to_string(i), Port(), 32));
    ASSERT_TRUE(forged.back()->Made());
    std::this_thread::sleep_for(2ms);
  }
  RoomNotice welcome;
  auto host = Host(welcome);
  const auto start = Clock::now();
  UdpTestClient path(Port());
  ASSERT_TRUE(path.Connected());
  ASSERT_TRUE(path.Send(PrintAttachRequest({welcome.Room, welcome.Token}), true));
  const auto answer = path.Read();
  ASSERT_TRUE(answer);
  const auto notice = ParseRoomNotice(*answer);
  EXPECT_TRUE(notice && notice->Op == NoticeOp::Welcome) << *answer;
  // Within a few of ENet's tries to connect (0.5, 1.5 and 3.5 s after the first), not once the
  // forged ones would have timed out.
  EXPECT_LT(Clock::now() - start, 4s);
}

}  // namespace
