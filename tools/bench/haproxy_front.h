#pragma once
// HAProxy in front of named orvan-server processes for the benchmark, from the configuration
// the package ships: its plain HTTP or its TLS address on a free port of loopback, one server line
// and one use-server line a process, and each connection to a process made from the member's own
// address, as the processes' limits per address expect (on loopback every address is local).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class HaproxyFront {
 public:
  // `servers`: each process's name (one character) and port; `threads`: HAProxy's, one for each
  // CPU it shares with them; `certificate`: a PEM of certificate and key for its TLS address,
  // empty for its plain one. Port() is that address's, 0 when it did not start.
  HaproxyFront(const std::string& shipped,
               const std::vector<std::pair<char, std::uint16_t>>& servers, int threads,
               const std::string& certificate, const std::filesystem::path& folder);
  ~HaproxyFront();
  HaproxyFront(const HaproxyFront&) = delete;
  HaproxyFront& operator=(const HaproxyFront&) = delete;

  std::uint16_t Port() const { return port_; }
  pid_t Pid() const { return pid_; }
  // Why it did not start.
  const std::string& Problem() const { return problem_; }

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::string problem_;
};
