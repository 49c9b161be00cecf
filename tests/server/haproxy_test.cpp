// The HAProxy configuration the package ships (data/haproxy.cfg), as `haproxy -c` reads it with a
// certificate the test makes, then run in front of three named servers: hosts are spread over
// them all, and every join that names its room in the upgrade's address reaches the one that
// holds it. Skipped where haproxy or openssl is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

#include "expected_notices.h"
#include "room_client/room_connection.h"
#include "room_client/room_stream.h"
#include "rooms/room_code.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* HaproxyExe = "/usr/sbin/haproxy";
constexpr const char* Openssl = "/usr/bin/openssl";

// A port no one listens on now (the system's pick, let go again at once).
std::uint16_t FreePort() {
  boost::asio::io_context io;
  boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Haproxy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(HaproxyExe) || !fs::exists(Openssl)) GTEST_SKIP() << "no haproxy or openssl";
    work_ = fs::temp_directory_path() / ("orvan-haproxy-" + std::to_string(getpid()));
    fs::create_directories(work_);
    const std::string pem = (work_ / "site.pem").string();
    const std::string make = std::string(Openssl) +
                             " req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
                             " -keyout " +
                             pem + " -out " + pem + ".crt >/dev/null 2>&1 && cat " + pem +
                             ".crt >> " + pem;
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    shipped_ = std::regex_replace(Read(ORVAN_HAPROXY_CFG),
                                  std::regex("/etc/haproxy/certs/orvan.pem"), pem);
  }
  void TearDown() override {
    if (haproxy_ > 0) {
      kill(haproxy_, SIGTERM);
      waitpid(haproxy_, nullptr, 0);
    }
    if (!work_.empty()) fs::remove_all(work_);
  }

  // `haproxy -c` on `config`; true when it is valid.
  bool Valid(const std::string& config, std::string& said) {
    std::ofstream(work_ / "check.cfg") << config;
    const std::string check =
        std::string(HaproxyExe) + " -c -f " + (work_ / "check.cfg").string() + " 2>&1";
    FILE* pipe = popen(check.c_str(), "r");
    char chunk[512];
    while (pipe && fgets(chunk, sizeof chunk, pipe)) said += chunk;
    return pipe && pclose(pipe) == 0;
  }

  void Start(const std::string& config) {
    const std::string file = (work_ / "run.cfg").string();
    std::ofstream(file) << config;
    std::vector<std::string> args{HaproxyExe, "-db", "-f", file};
    std::vector<char*> argv;
    for (auto& each : args) argv.push_back(each.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&haproxy_, HaproxyExe, nullptr, nullptr, argv.data(), environ), 0);
  }

  // The shipped configuration in front of three servers A, B and C of this test, on ports of
  // its own (tls_ for TLS, plain_ for plain HTTP, let through rather than sent to TLS), with no
  // system log and few connections (a test may not raise its limit); once it answers. The
  // servers trust it as the unit does, and take `extra` options besides.
  void StartInFrontOfThree(const std::vector<std::string>& extra = {}) {
    std::string said;
    ASSERT_TRUE(Valid(shipped_, said)) << said;
    std::string config = shipped_;
    for (char name : {'A', 'B', 'C'}) {
      std::vector<std::string> args{"--site",          fs::temp_directory_path().string(),
                                    "--name",          std::string(1, name),
                                    "--trusted-proxy", "127.0.0.1"};
      args.insert(args.end(), extra.begin(), extra.end());
      servers_[name] = std::make_unique<ServerProcess>(ORVAN_SERVER_EXE, args);
      ASSERT_NE(servers_[name]->Port(), 0);
      config = std::regex_replace(
          config, std::regex(std::string("server ") + name + " 127\\.0\\.0\\.1:[0-9]+"),
          std::string("server ") + name + " 127.0.0.1:" + std::to_string(servers_[name]->Port()));
    }
    config = std::regex_replace(config, std::regex("bind :443"),
                                "bind 127.0.0.1:" + std::to_string(tls_));
    config = std::regex_replace(config, std::regex("bind :80\n"),
                                "bind 127.0.0.1:" + std::to_string(plain_) + "\n");
    config = std::regex_replace(config, std::regex("    log /dev/log local0\n"), "");
    config = std::regex_replace(config, std::regex("maxconn [0-9]+"), "maxconn 1000");
    config = std::regex_replace(config, std::regex("    http-request redirect[^\n]*\n"), "");
    said.clear();
    ASSERT_TRUE(Valid(config, said)) << said << config;
    Start(config);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (HttpGet(plain_, "/health").Status != 200 &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(HttpGet(plain_, "/health").Status, 200);
  }

  fs::path work_;
  std::string shipped_;
  pid_t haproxy_ = -1;
  std::map<char, std::unique_ptr<ServerProcess>> servers_;
  const std::uint16_t tls_ = FreePort(), plain_ = FreePort();
};

TEST_F(Haproxy, RoutesEveryJoinToTheServerNamedByItsCode) {
  ASSERT_NO_FATAL_FAILURE(StartInFrontOfThree());
  const std::uint16_t plain = plain_;
  std::vector<std::unique_ptr<TestClient>> members;
  std::map<char, int> hosted;
  std::vector<std::string> codes;
  for (int each = 0; each < 6; ++each) {
    members.push_back(std::make_unique<TestClient>(plain));
    auto welcome = members.back()->Ask({RoomOp::Host, {}});
    ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
    ++hosted[welcome->Room[0]];
    codes.push_back(welcome->Room);
  }
  // Hosts keep their connections, so the least loaded is always another: two rooms each.
  EXPECT_EQ(hosted, (std::map<char, int>{{'A', 2}, {'B', 2}, {'C', 2}}));
  // Joined in the other order, so the least loaded server is mostly not the one named.
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    members.push_back(std::make_unique<TestClient>(plain, 0, "/rooms?room=" + *code));
    EXPECT_EQ(Untokened(members.back()->Ask({RoomOp::Join, *code})), Welcome(*code, 2, {1, 2}))
        << *code;
  }
}

// Through HAProxy each member counts by its own address: more members than one address may
// connect reach one process, and a guesser's wrong codes refuse its own tries alone.
TEST_F(Haproxy, CountsEachMemberByItsOwnAddress) {
  // Hosts that never send: none is closed for its silence while the others come.
  ASSERT_NO_FATAL_FAILURE(StartInFrontOfThree({"--drop-silent-after", "0"}));
  const std::uint16_t plain = plain_;
  const std::string toA = "/rooms?room=A";
  std::vector<std::unique_ptr<TestClient>> hosts;
  std::vector<std::string> codes;
  for (std::size_t i = 0; i < limits::ConnectionsPerAddress + 6; ++i) {
    const std::string from = "127.0.1." + std::to_string(i + 1);
    hosts.push_back(std::make_unique<TestClient>(plain, from, "127.0.0.1", 0, toA));
    const auto welcome = hosts.back()->Ask({RoomOp::Host, {}});
    ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome) << from;
    ASSERT_EQ(welcome->Room[0], 'A') << welcome->Room;
    codes.push_back(welcome->Room);
  }

  // A guesser empties its own bucket; a member elsewhere still joins by the code alone.
  std::string wrong = codes.front();
  wrong.back() = wrong.back() == RoomCodeAlphabet[0] ? RoomCodeAlphabet[1] : RoomCodeAlphabet[0];
  for (int i = 0; i < limits::GuessBurst; ++i) {
    TestClient guess(plain, "127.0.3.1", "127.0.0.1", 0, toA);
    EXPECT_EQ(guess.Ask({RoomOp::Join, wrong}), Refused("no such room")) << i;
  }
  TestClient guesser(plain, "127.0.3.1", "127.0.0.1", 0, toA);
  EXPECT_EQ(guesser.Ask({RoomOp::Join, codes.front()}), Refused("too many attempts"));
  TestClient guest(plain, "127.0.3.2", "127.0.0.1", 0, toA);
  EXPECT_EQ(Untokened(guest.Ask({RoomOp::Join, codes.front()})), Welcome(codes.front(), 2, {1, 2}));
}

// A native member reaches its room through HAProxy's TLS address: the certificate checked for
// the name it was reached by against the authority a test names, the invite an https:// link;
// and every way the check fails is said in words.
TEST_F(Haproxy, MembersSpeakTlsToItsAddressAndSayWhyACertificateFails) {
  using namespace std::chrono_literals;
  ASSERT_NO_FATAL_FAILURE(StartInFrontOfThree());
  const std::string authority = (work_ / "site.pem.crt").string();
  const std::string at = std::to_string(tls_) + "/";
  struct Case {
    std::string Url;
    const char* CaFile;  // nullptr: the system's store alone
    std::string Problem;
  };
  const std::vector<Case> refused{
      {"wss://localhost:" + at, nullptr, "not signed by an authority this machine trusts"},
      {"https://127.0.0.1:" + at, authority.c_str(), "certificate is for another name"},
      {"wss://localhost:" + at, "/nonexistent/ca.pem", "ORVAN_CA_FILE names does not read"},
  };
  for (const Case& each : refused) {
    if (each.CaFile)
      setenv(CaFileVariable, each.CaFile, 1);
    else
      unsetenv(CaFileVariable);
    std::string problem;
    auto address = ParseRoomAddress(each.Url, problem);
    ASSERT_TRUE(address) << problem;
    EXPECT_FALSE(RoomConnection::Open(*address, {RoomOp::Host, {}}, 10s, problem)) << each.Url;
    EXPECT_NE(problem.find(each.Problem), std::string::npos) << each.Url << ": " << problem;
  }

  setenv(CaFileVariable, authority.c_str(), 1);
  std::string problem;
  auto host = RoomConnection::Open(*ParseRoomAddress("https://localhost:" + at, problem),
                                   {RoomOp::Host, {}}, 10s, problem);
  ASSERT_TRUE(host) << problem;
  const std::string invite =
      InviteLink(*ParseRoomAddress("https://localhost:" + at, problem), host->Welcome());
  EXPECT_EQ(invite.rfind("https://localhost:" + at + "?room=" + host->Welcome().Room, 0), 0u)
      << invite;
  auto invited = ParseRoomAddress(invite, problem);
  ASSERT_TRUE(invited) << problem;
  auto guest = RoomConnection::Open(*invited, JoinRequest(*invited, false), 10s, problem);
  ASSERT_TRUE(guest) << problem;
  EXPECT_EQ(Untokened(guest->Welcome()), Welcome(host->Welcome().Room, 2, {1, 2}));
  host->Send("Kover tls");
  std::optional<RoomEvent> relayed;
  while ((relayed = guest->Wait(AnswerWait)) && relayed->What != RoomEvent::Kind::Binary) {
  }
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->Bytes, Stamped('K', 1, "over tls"));
  unsetenv(CaFileVariable);
}

}  // namespace
