#pragma once
// orvan-server run as a child process on a free port, for tests and the benchmark: started,
// its address read from its first line, and stopped by its process id.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ServerProcess {
 public:
  // Starts `program --port 0` with `arguments` after it and waits (at most a few seconds) for
  // the address it prints; Port() is 0 when it did not start. `lines` more lines it prints
  // (the metrics' address) are read too, into Lines().
  ServerProcess(const std::string& program, const std::vector<std::string>& arguments,
                std::size_t lines = 0);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  std::uint16_t Port() const { return port_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  pid_t Pid() const { return pid_; }
  // Its resident memory in KiB, from /proc; 0 when it cannot be read.
  long ResidentKiB() const;
  // True while the process runs.
  bool Running();
  // Stops it (SIGTERM, then SIGKILL if it lingers); its exit status, or -1.
  int Stop();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  std::vector<std::string> lines_;
  int status_ = -1;
};
