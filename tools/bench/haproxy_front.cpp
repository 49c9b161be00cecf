/*
 * Runs HAProxy as a child process on a loopback port, with a configuration rewritten from the
 * shipped one. The constructor reads that file, picks a port, writes the result into the folder,
 * spawns the child and polls until the port accepts. A failure it detects leaves a text in
 * problem_ and port_ at 0. The destructor stops the child if pid_ still holds one.
 */
#include "haproxy_front.h"

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace {

namespace asio = boost::asio;
constexpr const char* HaproxyExe = "/usr/sbin/haproxy";
constexpr std::chrono::seconds StartWait{10};

std::uint16_t FreePort() {
  asio::io_context io;
  // Port 0 lets the kernel choose; the acceptor closes on return, leaving the number for HAProxy
  // to bind.
  asio::ip::tcp::acceptor acceptor(io, {asio::ip::make_address("127.0.0.1"), 0});
  return acceptor.local_endpoint().port();
}

// What HAProxy may hold within the descriptors it inherits: two a connection (the member's and
// the process's), beside a few of its own.
long MostConnections() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 60000;
  // A limit of 1024 gives (1024 - 200) / 2 = 412; under 400 the floor of 100 applies.
  return std::max<long>(100, (static_cast<long>(limit.rlim_cur) - 200) / 2);
}

bool Accepts(std::uint16_t port) {
  asio::io_context io;
  asio::ip::tcp::socket socket(io);
  boost::system::error_code error;
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, error);
  return !error;
}

// The shipped configuration with the bench's one address, no system log and the bench's
// processes, line by line.
std::string Configured(const std::string& shipped, std::uint16_t port,
                       const std::vector<std::pair<char, std::uint16_t>>& servers, int threads,
                       const std::string& certificate) {
  std::istringstream lines(shipped);
  std::ostringstream config;
  for (std::string line; std::getline(lines, line);) {
    // On a blank line the search returns npos; the min turns that into the line's length, so
    // substr yields an empty view instead of throwing.
    const std::string_view words =
        std::string_view(line).substr(std::min(line.size(), line.find_first_not_of(' ')));
    auto starts = [&words](std::string_view with) { return words.substr(0, with.size()) == with; };
    // One address: the TLS one with a certificate, else the plain one.
    const bool tls = starts("bind :443"), plain = words == "bind :80";
    if (starts("log /dev/log") || starts("http-request redirect") || starts("server ") ||
        starts("use-server ") || (tls && certificate.empty()) || (plain && !certificate.empty())) {
      continue;
    }
    if (plain) line = "    bind 127.0.0.1:" + std::to_string(port);
    if (tls) {
      line = "    bind 127.0.0.1:" + std::to_string(port) + " ssl crt " + certificate +
             " alpn http/1.1";
    }
    // As many threads as the CPUs it has, not as the machine's it started on.
    if (starts("maxconn ")) {
      line = "    maxconn " + std::to_string(MostConnections()) + "\n    nbthread " +
             std::to_string(threads);
    }
    config << line << "\n";
  }
  // From here on the lines join the section the shipped file ends with, so that must be one that
  // takes servers.
  config << "    source 0.0.0.0 usesrc clientip\n";
  for (const auto& [name, serverPort] : servers) {
    // The room is put in upper case before the match, so a name must be upper case too: with
    // server A, room=abc becomes ABC and goes there.
    config << "    use-server " << name << " if { url_param(room),upper -m beg " << name << " }\n"
           << "    server " << name << " 127.0.0.1:" << serverPort << "\n";
  }
  return config.str();
}

}  // namespace

HaproxyFront::HaproxyFront(const std::string& shipped,
                           const std::vector<std::pair<char, std::uint16_t>>& servers, int threads,
                           const std::string& certificate, const std::filesystem::path& folder) {
  std::ifstream in(shipped);
  std::stringstream text;
  text << in.rdbuf();
  if (text.str().empty()) {
    problem_ = "cannot read " + shipped;
    return;
  }
  const std::uint16_t port = FreePort();
  const std::string file = (folder / "haproxy.cfg").string();
  // The temporary stream closes at the end of this statement, so the file is complete before
  // HAProxy reads it.
  std::ofstream(file) << Configured(text.str(), port, servers, threads, certificate);
  // -db keeps HAProxy in the foreground, so pid_ stays the process to wait for and to signal.
  std::vector<std::string> args{HaproxyExe, "-q", "-db", "-f", file};
  std::vector<char*> argv;
  for (auto& each : args) argv.push_back(each.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, HaproxyExe, nullptr, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
    problem_ = std::string("cannot start ") + HaproxyExe;
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + StartWait;
  while (!Accepts(port) && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      // The child has been reaped, so its number may be reused; forgetting it keeps the destructor
      // from signalling another process.
      pid_ = -1;
      problem_ = "haproxy refused " + file + " (haproxy -c -f FILE says why)";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (Accepts(port))
    port_ = port;
  else
    problem_ = "haproxy did not listen";
}

HaproxyFront::~HaproxyFront() {
  // With -1, kill would signal every process it may reach, not one child.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}
