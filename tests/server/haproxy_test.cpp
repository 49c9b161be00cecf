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
#include "server_fixture.h"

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

  fs::path work_;
  std::string shipped_;
  pid_t haproxy_ = -1;
};

TEST_F(Haproxy, RoutesEveryJoinToTheServerNamedByItsCode) {
  std::string said;
  ASSERT_TRUE(Valid(shipped_, said)) << said;

  std::map<char, std::unique_ptr<ServerProcess>> servers;
  std::string config = shipped_;
  const std::uint16_t tls = FreePort(), plain = FreePort();
  for (char name : {'A', 'B', 'C'}) {
    servers[name] = std::make_unique<ServerProcess>(
        ORVAN_SERVER_EXE, std::vector<std::string>{"--site", fs::temp_directory_path().string(),
                                                   "--name", std::string(1, name)});
    ASSERT_NE(servers[name]->Port(), 0);
    config = std::regex_replace(
        config, std::regex(std::string("server ") + name + " 127\\.0\\.0\\.1:[0-9]+"),
        std::string("server ") + name + " 127.0.0.1:" + std::to_string(servers[name]->Port()));
  }
  // The test's own ports, no system log, few connections (a test may not raise its limit), and
  // plain HTTP let through (the members here speak no TLS: the TLS address is only bound).
  config =
      std::regex_replace(config, std::regex("bind :443"), "bind 127.0.0.1:" + std::to_string(tls));
  config = std::regex_replace(config, std::regex("bind :80\n"),
                              "bind 127.0.0.1:" + std::to_string(plain) + "\n");
  config = std::regex_replace(config, std::regex("    log /dev/log local0\n"), "");
  config = std::regex_replace(config, std::regex("maxconn [0-9]+"), "maxconn 1000");
  config = std::regex_replace(config, std::regex("    http-request redirect[^\n]*\n"), "");
  said.clear();
  ASSERT_TRUE(Valid(config, said)) << said << config;
  Start(config);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (HttpGet(plain, "/health").Status != 200 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(HttpGet(plain, "/health").Status, 200);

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

}  // namespace
