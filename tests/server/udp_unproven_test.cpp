// UDP datagrams from sources that never show they can receive (forged ones, as a flood in
// someone else's name would send): nothing comes back larger than what was sent, a CONNECT
// without its source's cookie gets nothing at all, and no flood of them keeps a real member
// from its path. The sources are loopback addresses of the test's own; CONNECTs are made by
// ENet and what comes back is read from the socket without ENet, so nothing is acknowledged.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "room_client/udp_cookie_ask.h"
#include "rooms/udp_hello.h"
#include "server_fixture.h"
#include "udp_test_client.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An ENet host on `from` that sends the server what it is told and never serves ENet.
class Unproven {
 public:
  Unproven(const std::string& from, std::uint16_t port, std::size_t peers = 1) {
    ENetAddress self{};
    enet_address_set_host_ip(&self, from.c_str());
    host_ = enet_host_create(&self, peers, 1, 0, 0);
    enet_address_set_host_ip(&server_, "127.0.0.1");
    server_.port = port;
  }
  ~Unproven() {
    if (host_ != nullptr) enet_host_destroy(host_);
  }
  Unproven(const Unproven&) = delete;
  Unproven& operator=(const Unproven&) = delete;

  bool Made() const { return host_ != nullptr; }
  // ENet's CONNECTs, `cookie` in their data.
  void Connect(std::size_t connects, std::uint32_t cookie = 0) {
    for (std::size_t i = 0; i < connects; ++i) enet_host_connect(host_, &server_, 1, cookie);
    enet_host_flush(host_);
    Sent += host_->totalSentData;
    host_->totalSentData = 0;
  }
  void SendRaw(std::string bytes) {
    ENetBuffer buffer{};
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    enet_socket_send(host_->socket, &server_, &buffer, 1);
    Sent += bytes.size();
  }
  // The cookie a hello of this source's brings, as a member asks for it.
  std::optional<std::uint32_t> AskCookie() {
    UdpCookieAsk ask(host_, server_);
    const auto deadline = Clock::now() + AnswerWait;
    std::optional<std::uint32_t> cookie;
    while (!cookie && Clock::now() < deadline) cookie = ask.Poll(10ms);
    return cookie;
  }
  // Reads every datagram that came until `deadline`, ENet never seeing one.
  void Collect(Clock::time_point deadline) {
    for (;;) {
      enet_uint32 readable = ENET_SOCKET_WAIT_RECEIVE;
      const bool ready = enet_socket_wait(host_->socket, &readable, 10) == 0 && readable != 0;
      if (!ready) {
        if (Clock::now() >= deadline) return;
        continue;
      }
      unsigned char bytes[2048];
      ENetBuffer buffer{};
      buffer.data = bytes;
      buffer.dataLength = sizeof bytes;
      ENetAddress source{};
      const int got = enet_socket_receive(host_->socket, &source, &buffer, 1);
      if (got <= 0) continue;
      ++Datagrams;
      Bytes += static_cast<std::size_t>(got);
      Largest = std::max(Largest, static_cast<std::size_t>(got));
    }
  }
  std::size_t Sent = 0;
  int Datagrams = 0;
  std::size_t Bytes = 0;
  std::size_t Largest = 0;

 private:
  ENetHost* host_ = nullptr;
  ENetAddress server_{};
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

TEST_F(UdpUnproven, NothingComesBackLargerThanItWasAndACookieIsNeeded) {
  Unproven member("127.0.3.1", Port());
  ASSERT_TRUE(member.Made());
  const auto cookie = member.AskCookie();
  ASSERT_TRUE(cookie) << "a hello is answered";
  struct Case {
    const char* What;
    std::string From;
    std::optional<std::uint32_t> Cookie;  // a CONNECT with it, else `Raw`
    std::string Raw;
    bool Answered;
  };
  const std::string hello = PrintUdpHello();
  const std::vector<Case> cases{
      {"a hello", "127.0.3.2", {}, hello, true},
      {"a short hello", "127.0.3.3", {}, hello.substr(0, hello.size() - 1), false},
      {"a CONNECT without a cookie", "127.0.3.4", 0U, "", false},
      {"a CONNECT with another source's cookie", "127.0.3.5", *cookie, "", false},
      {"a CONNECT with its own cookie", "127.0.3.1", *cookie, "", true},
  };
  std::vector<std::unique_ptr<Unproven>> sources;
  for (const Case& each : cases) {
    if (each.From == "127.0.3.1") {
      sources.push_back(nullptr);
      member.Connect(1, *each.Cookie);
      continue;
    }
    sources.push_back(std::make_unique<Unproven>(each.From, Port()));
    ASSERT_TRUE(sources.back()->Made());
    if (each.Cookie) {
      sources.back()->Connect(1, *each.Cookie);
    } else {
      sources.back()->SendRaw(each.Raw);
    }
  }
  // ENet would send its answer again after half a second, and again, for many seconds.
  const auto deadline = Clock::now() + 2500ms;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    Unproven& source = sources[i] ? *sources[i] : member;
    source.Collect(deadline);
    SCOPED_TRACE(cases[i].What);
    if (!cases[i].Answered) {
      EXPECT_EQ(source.Datagrams, 0);
    } else if (cases[i].Cookie) {
      // A proven source is ENet's to answer: the test sees it would have been told.
      EXPECT_GE(source.Datagrams, 1);
    } else {
      EXPECT_EQ(source.Datagrams, 1);
      EXPECT_LE(source.Bytes, source.Sent);
    }
  }
}

TEST_F(UdpUnproven, AFloodOfThemKeepsNoMemberFromItsPath) {
  // While a member attaches: CONNECTs from 300 addresses, as many from each as the server lets
  // one address have paths, ten times as many a second as it has paths, for as long as the
  // member needs.
  constexpr int Addresses = 300;
  std::atomic<bool> flooding = true;
  std::atomic<std::size_t> forged = 0;
  std::thread flood([&] {
    while (flooding) {
      for (int i = 0; i < Addresses && flooding; ++i) {
        Unproven source("127.0." + std::to_string(4 + i / 100) + "." + std::to_string(1 + i % 100),
                        Port(), 32);
        if (!source.Made()) continue;
        source.Connect(32);
        forged += 32;
        std::this_thread::sleep_for(1ms);
      }
    }
  });
  while (forged < 3200) std::this_thread::sleep_for(1ms);
  RoomNotice welcome;
  auto host = Host(welcome);
  const auto start = Clock::now();
  UdpTestClient path(Port());
  const bool connected = path.Connected();
  const bool sent = connected && path.Send(PrintAttachRequest({welcome.Room, welcome.Token}), true);
  const auto answer = sent ? path.Read() : std::nullopt;
  const auto took = Clock::now() - start;
  flooding = false;
  flood.join();
  ASSERT_TRUE(connected) << forged << " forged CONNECTs";
  ASSERT_TRUE(answer);
  const auto notice = ParseRoomNotice(*answer);
  EXPECT_TRUE(notice && notice->Op == NoticeOp::Welcome) << *answer;
  // Within a few of ENet's tries to connect (0.5, 1.5 and 3.5 s after the first).
  EXPECT_LT(took, 4s) << forged << " forged CONNECTs";
}

}  // namespace
