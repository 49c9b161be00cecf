#pragma once
// An outside program a player's brain runs in: started by the shell, fed lines on its standard
// input, answering lines on its standard output, every exchange bounded in time and size, so a
// slow, dead or babbling program is an error and never a hang.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

class AgentProcess {
 public:
  // Starts `command` with `/bin/sh -c` in a process group of its own; its standard error is the
  // runner's.
  explicit AgentProcess(const std::string& command);
  // Closes its input, gives it a moment to end, then ends its process group.
  ~AgentProcess();
  AgentProcess(const AgentProcess&) = delete;
  AgentProcess& operator=(const AgentProcess&) = delete;

  // Writes `line` (with its line end) and reads one line back within `limitMs`: the line
  // without its end, or nullopt with Problem() saying why in a few words.
  std::optional<std::string> Ask(const std::string& line, int limitMs, std::size_t lineLimit);
  const std::string& Problem() const { return Why; }

 private:
  bool Write(const std::string& bytes, std::int64_t deadline);
  std::optional<std::string> ReadLine(std::int64_t deadline, std::size_t lineLimit);
  // Why it stopped talking: its exit status when it has ended by now, or what it did.
  std::string Gone(const std::string& otherwise);
  void End();

  pid_t Pid = -1;
  int ToAgent = -1;
  int FromAgent = -1;
  std::string Pending;  // read past the latest line's end
  std::string Why;
  int LimitMs = 0;  // of the latest Ask, for its message
};
