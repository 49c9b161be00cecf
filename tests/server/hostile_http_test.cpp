// Requests no browser or well-kept client makes, over raw sockets: each is refused as the
// server's rules say, and what a slow or hurried client sends is served whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "expected_notices.h"
#include "raw_connection.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view PageRequest = "GET /page.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

std::string UpgradeRequest(const std::string& host, const std::string& origin) {
  std::string request = "GET /rooms HTTP/1.1\r\nHost: " + host +
                        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                        "Sec-WebSocket-Version: 13\r\n";
  if (!origin.empty()) request += "Origin: " + origin + "\r\n";
  return request + "\r\n";
}

class HostileHttp : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    std::ofstream(site_ / "site" / "page.txt") << "page";
  }
};

TEST_F(HostileHttp, RequestsTwoReadersCouldTakeApartAreRefused) {
  struct Case {
    const char* Name;
    std::string Request;
  };
  const std::string get = "GET /page.txt HTTP/1.1\r\n";
  const std::string host = "Host: 127.0.0.1\r\n";
  const std::vector<Case> cases{
      {"two Hosts", get + host + "Host: elsewhere.test\r\n\r\n"},
      {"no Host in HTTP/1.1", get + "\r\n"},
      {"a coding that is not chunked", get + host + "Transfer-Encoding: xchunked\r\n\r\n"},
      {"chunked after another coding",
       get + host + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n"},
      {"a coding and a length",
       get + host + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n0\r\n\r\n"},
      {"a folded line", get + host + "X-Note: one\r\n two\r\n\r\n"},
      {"a folded Host", get + "Host:\r\n\t127.0.0.1\r\n\r\n"},
      {"two Origins on an upgrade",
       "GET /rooms HTTP/1.1\r\n" + host +
           "Origin: http://127.0.0.1\r\nOrigin: http://elsewhere.test\r\n"
           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n"},
  };
  for (const Case& each : cases) {
    // A request sent after it on the same connection is never answered: the door closes.
    RawConnection client(Port());
    ASSERT_TRUE(client.Send(each.Request + std::string(PageRequest))) << each.Name;
    EXPECT_TRUE(client.ReadToEnd(AnswerWait)) << each.Name;
    EXPECT_TRUE(client.Received().starts_with("HTTP/1.1 400")) << each.Name;
    EXPECT_EQ(ResponsesIn(client.Received()), 1) << each.Name << ": " << client.Received();
  }
  // Well-formed, the same two requests are both answered, an empty chunked body taken.
  RawConnection client(Port());
  ASSERT_TRUE(client.Send(get + host + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" +
                          std::string(PageRequest)));
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  while (ResponsesIn(client.Received()) < 2 && std::chrono::steady_clock::now() < deadline) {
    client.ReadSome(65536, 100ms);
  }
  EXPECT_EQ(ResponsesIn(client.Received()), 2) << client.Received();
  EXPECT_TRUE(client.Received().starts_with("HTTP/1.1 200"));
  EXPECT_NE(client.Received().find("HTTP/1.1 200", 1), std::string::npos);
}

TEST_F(HostileHttp, UpgradesOnlyForTheServersOwnNames) {
  struct Case {
    std::string Host;
    std::string Origin;
    int Status;
  };
  auto check = [](std::uint16_t port, const std::vector<Case>& cases) {
    const std::string p = ":" + std::to_string(port);
    for (const Case& each : cases) {
      const std::string origin = each.Origin.empty() ? "" : each.Origin + p;
      EXPECT_EQ(FetchRaw(port, UpgradeRequest(each.Host + p, origin)).Status, each.Status)
          << each.Host << " from " << origin;
    }
  };
  check(Port(), {
                    {"127.0.0.1", "", 101},
                    {"127.0.0.1", "http://127.0.0.1", 101},
                    {"localhost", "http://localhost", 101},
                    {"[::1]", "", 101},
                    // A name its owner turned to this server's address: it and its page agree.
                    {"attacker.example", "http://attacker.example", 421},
                    {"attacker.example", "", 421},
                    {"127.0.0.1.attacker.example", "http://127.0.0.1.attacker.example", 421},
                    {"127.0.0.1", "http://attacker.example", 403},
                });
  // A list with an empty name, a port or a path in it is refused at the start.
  for (const char* refused : {"games.example,,play.example", "games.example:8000", "a/b", ""}) {
    ServerProcess wrong(ORVAN_SERVER_EXE, {"--host-names", refused});
    EXPECT_EQ(wrong.Port(), 0) << refused;
    const int status = wrong.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << refused << ": " << status;
  }
  ServerProcess named(ORVAN_SERVER_EXE, {"--site", (site_ / "site").string(), "--host-names",
                                         "games.example,play.example"});
  ASSERT_NE(named.Port(), 0);
  check(named.Port(), {
                          {"games.example", "http://games.example", 101},
                          {"PLAY.example", "", 101},
                          {"127.0.0.1", "", 101},
                          {"attacker.example", "http://attacker.example", 421},
                          {"games.example", "http://attacker.example", 403},
                      });
}

TEST_F(HostileHttp, ASlowReaderGetsTheWholeFile) {
  // Far longer than the kernel's buffers hold, read with two pauses each shorter than the server
  // allows one piece of it, together longer: the deadline is on each piece, not the whole.
  // Between the pauses the reader takes more than the server's socket can hold (4 MiB at most
  // here), so the server must have written on meanwhile.
  constexpr std::size_t Between = 6 << 20;
  std::string file;
  for (int i = 0; file.size() < 4 * Between; ++i) file += std::to_string(i) + "\n";
  std::ofstream(site_ / "site" / "big.txt") << file;
  RawConnection client(Port(), "127.0.0.1", 64 * 1024);
  ASSERT_TRUE(client.Send("GET /big.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"));
  const auto start = std::chrono::steady_clock::now();
  const auto pause = limits::WriteProgress * 6 / 10;
  for (int part = 0; part < 2; ++part) {
    const std::size_t until = client.Received().size() + Between;
    while (client.Received().size() < until && client.ReadSome(65536, AnswerWait) > 0) {
    }
    std::this_thread::sleep_for(pause);
  }
  EXPECT_TRUE(client.ReadToEnd(AnswerWait));
  EXPECT_GT(std::chrono::steady_clock::now() - start, limits::WriteProgress);
  const std::string& received = client.Received();
  const std::size_t body = received.find("\r\n\r\n");
  ASSERT_NE(body, std::string::npos);
  EXPECT_TRUE(received.starts_with("HTTP/1.1 200"));
  EXPECT_EQ(received.size() - body - 4, file.size());
  EXPECT_TRUE(received.ends_with(file.substr(file.size() - 100)));
}

// The server's open descriptors: their numbers, and what each names.
std::map<int, std::string> Descriptors(pid_t pid) {
  std::map<int, std::string> open;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    open[std::stoi(entry.path().filename().string())] =
        std::filesystem::read_symlink(entry.path(), error).string();
  }
  return open;
}

// The lowest descriptor number the server has free, what it opens next, once it has let go of
// every file of `site` (an answer's file is closed a little after its last byte went).
int NextDescriptor(pid_t pid, const std::filesystem::path& site) {
  std::map<int, std::string> open;
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  do {
    open = Descriptors(pid);
    if (std::none_of(open.begin(), open.end(), [&site](const auto& each) {
          return each.second.starts_with(site.string());
        })) {
      break;
    }
    std::this_thread::sleep_for(10ms);
  } while (std::chrono::steady_clock::now() < deadline);
  int next = 0;
  while (open.contains(next)) ++next;
  return next;
}

TEST_F(HostileHttp, OutOfDescriptorsAFileIsBusyNotMissing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' own checks take descriptors (a pipe to probe memory), so "
                  "they report errors of their own at the limit";
#endif
  RawConnection client(Port());
  ASSERT_TRUE(client.Send(PageRequest));
  ASSERT_TRUE(client.ReadUntil("page", AnswerWait));
  rlimit before{};
  ASSERT_EQ(prlimit(server_->Pid(), RLIMIT_NOFILE, nullptr, &before), 0);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(NextDescriptor(server_->Pid(), site_));
  ASSERT_EQ(prlimit(server_->Pid(), RLIMIT_NOFILE, &none, nullptr), 0);
  ASSERT_TRUE(client.Send(PageRequest));
  EXPECT_TRUE(client.ReadUntil("busy", AnswerWait)) << client.Received();
  EXPECT_NE(client.Received().find("HTTP/1.1 503"), std::string::npos) << client.Received();
  EXPECT_NE(client.Received().find("Retry-After: 1"), std::string::npos);
  // With descriptors again it serves the file.
  ASSERT_EQ(prlimit(server_->Pid(), RLIMIT_NOFILE, &before, nullptr), 0);
  EXPECT_EQ(FetchRaw(Port(), std::string(PageRequest)).Body, "page");
}

TEST_F(HostileHttp, WhatComesWithTheUpgradeStartsTheWebSocket) {
  // A client's first frame in the same write as its upgrade: {"op":"host"}, a text frame masked
  // with a key of zeros, which leaves the bytes as they are.
  const std::string request = R"({"op":"host"})";
  const std::string frame =
      std::string{'\x81', static_cast<char>(0x80 | request.size()), 0, 0, 0, 0} + request;
  RawConnection client(Port());
  ASSERT_TRUE(client.Send(UpgradeRequest("127.0.0.1", "") + frame));
  EXPECT_TRUE(client.ReadUntil(R"("op":"welcome")", AnswerWait)) << client.Received();
  EXPECT_TRUE(client.Received().starts_with("HTTP/1.1 101"));
}

TEST_F(HostileHttp, AMessageLeftUnfinishedClosesEvenAWatcher) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::optional<RoomNotice> answer;
  auto watcher = Member({RoomOp::Watch, welcome.Room}, answer);
  ASSERT_TRUE(answer && answer->Op == NoticeOp::Welcome);
  // A byte of one message at a time, never its end: the bytes keep the connection alive, the
  // message does not.
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() - start < 3 * limits::MessageWithin) {
    closed = !watcher->SendPart("x") || watcher->WaitClosed(250ms);
  }
  EXPECT_TRUE(closed);
  // The server serves on.
  std::optional<RoomNotice> hosted;
  auto other = Member({RoomOp::Host, {}}, hosted);
  EXPECT_TRUE(hosted && hosted->Op == NoticeOp::Welcome);
}

}  // namespace
