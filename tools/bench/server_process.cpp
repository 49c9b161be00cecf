/*
 * Spawns a program with its standard output on a pipe, takes the port from the first line it
 * prints, and later ends it and collects its status. The methods share pid_, positive only while a
 * child is not yet reaped, and status_, which keeps the result afterwards. Running() does the
 * reaping as well as the asking, so Stop() builds on it and may be called again.
 */
#include "server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr std::chrono::seconds StartWait{10};
constexpr std::chrono::seconds StopWait{5};

// The first line `fd` gives within `wait`; empty when none.
std::string FirstLine(int fd, std::chrono::seconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  std::string line;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // At least 1 ms: a negative timeout would make poll wait without end.
    if (poll(&ready, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
    char c = 0;
    // One byte at a time, so what follows the newline stays in the pipe for the next call.
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return {};
}

// The port of "http://ADDRESS:PORT/".
std::uint16_t PortOf(std::string_view url) {
  auto colon = url.rfind(':');
  if (colon == std::string_view::npos) return 0;
  unsigned port = 0;
  for (char c : url.substr(colon + 1)) {
    if (c < '0' || c > '9') break;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  return port > 65535 ? 0 : static_cast<std::uint16_t>(port);
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                             std::size_t lines) {
  std::vector<std::string> all{program, "--port", "0"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers reach into `all`, which must stay unchanged until the spawn.
  for (std::string& each : all) argv.push_back(each.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  // With our copy of the write end open, a child that died early would never show as end of file.
  close(out[1]);
  if (pid_ > 0) port_ = PortOf(FirstLine(out[0], StartWait));
  while (port_ != 0 && lines_.size() < lines) lines_.push_back(FirstLine(out[0], StartWait));
  close(out[0]);
}

ServerProcess::~ServerProcess() {
  Stop();
}

bool ServerProcess::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    status_ = status;
    // Once reaped, the number may go to another process, which a later kill would hit.
    pid_ = -1;
    return false;
  }
  return true;
}

int ServerProcess::Stop() {
  if (!Running()) return status_;
  kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + StopWait;
  while (Running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
  }
  return status_;
}

long ServerProcess::ResidentKiB() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // atol skips the blanks after the label and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}
