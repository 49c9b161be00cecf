/*
 * Runs a shell command as a child process and trades single lines with it over two pipes. The
 * constructor starts it, Ask writes a line and reads one back under one shared deadline, and End
 * closes the pipes and reaps the child. The runner's pipe ends do not block: Write and ReadLine
 * try first, and wait in Ready when the pipe is full or empty. A failure leaves its text in Why,
 * and a Pid of -1 means no child is left to ask or wait for.
 */
#include "runner/agent_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// How long an agent whose input closed, or who closed its output, has to end by itself.
constexpr std::int64_t EndingMs = 500;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Waits for `fd` to be ready for `events` until `deadline`; false when the time ran out.
bool Ready(int fd, short events, std::int64_t deadline) {
  // The time left is worked out afresh each round, so a signal that interrupts poll does not
  // lengthen the wait. A hang-up also counts as ready; the read or write that follows tells what
  // happened.
  for (;;) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd wanted{fd, events, 0};
    const int ready = poll(&wanted, 1, static_cast<int>(left));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

AgentProcess::AgentProcess(const std::string& command) {
  int in[2];
  int out[2];
  // Closed on exec, so an agent started later does not inherit these ends: its copy of the writing
  // end would keep this agent from seeing its input close.
  if (pipe2(in, O_CLOEXEC) != 0) {
    Why = std::string("cannot make a pipe: ") + std::strerror(errno);
    return;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    Why = std::string("cannot make a pipe: ") + std::strerror(errno);
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so what the shell starts ends with it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int failed =
      posix_spawn(&Pid, "/bin/sh", &actions, &attributes, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child has its own copies. If the runner kept these open, read would not report the end of
  // the output, nor write a closed input.
  close(in[0]);
  close(out[1]);
  ToAgent = in[1];
  FromAgent = out[0];
  // posix_spawn returns the error number itself. A mistyped command is not caught here: the shell
  // starts, and its exit shows at a later Ask.
  if (failed != 0) {
    Pid = -1;
    Why = std::string("cannot start: ") + std::strerror(failed);
    return;
  }
  SetNonBlocking(ToAgent);
  SetNonBlocking(FromAgent);
}

AgentProcess::~AgentProcess() {
  End();
}

void AgentProcess::End() {
  if (ToAgent >= 0) close(ToAgent);
  if (FromAgent >= 0) close(FromAgent);
  ToAgent = FromAgent = -1;
  if (Pid < 0) return;
  const std::int64_t deadline = NowMs() + EndingMs;
  int status = 0;
  while (waitpid(Pid, &status, WNOHANG) == 0) {
    if (NowMs() >= deadline) {
      // The minus sign aims at the whole group, whose number is Pid because the child was started
      // with group 0.
      kill(-Pid, SIGKILL);
      waitpid(Pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Pid = -1;
}

std::string AgentProcess::Gone(const std::string& otherwise) {
  // A pipe can close shortly before its process ends, so this waits for the exit status, which
  // says more than the fallback text. The wait has its own limit and may run past the deadline of
  // Ask.
  const std::int64_t deadline = NowMs() + EndingMs;
  for (;;) {
    int status = 0;
    const pid_t ended = Pid < 0 ? -1 : waitpid(Pid, &status, WNOHANG);
    if (ended == Pid) {
      Pid = -1;
      if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
      return std::string("was ended by signal ") + strsignal(WTERMSIG(status));
    }
    if (ended < 0 || NowMs() >= deadline) return otherwise;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool AgentProcess::Write(const std::string& bytes, std::int64_t deadline) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(ToAgent, bytes.data() + done, bytes.size() - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    if (errno == EINTR) continue;
    // The runner's main ignores SIGPIPE, so a closed pipe comes back as this error; by default the
    // signal would end the runner.
    if (errno == EPIPE) {
      Why = Gone("closed its input");
      return false;
    }
    if (errno != EAGAIN || !Ready(ToAgent, POLLOUT, deadline)) {
      Why = "read no input within " + std::to_string(LimitMs) + " ms";
      return false;
    }
  }
  return true;
}

std::optional<std::string> AgentProcess::ReadLine(std::int64_t deadline, std::size_t lineLimit) {
  for (;;) {
    const std::size_t end = Pending.find('\n');
    // With a limit of 64, a line of 64 bytes passes and one of 65 does not, a '\r' included in the
    // count. Pending is searched before reading, so a line already held is returned without
    // touching the pipe.
    if (end != std::string::npos && end <= lineLimit) {
      std::string line = Pending.substr(0, end);
      Pending.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (Pending.size() > lineLimit) {
      Why = "wrote more than " + std::to_string(lineLimit) + " bytes without a line end";
      return std::nullopt;
    }
    char buffer[4096];
    const ssize_t got = read(FromAgent, buffer, sizeof buffer);
    if (got > 0) {
      Pending.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0) {
      Why = Gone("closed its output");
      return std::nullopt;
    } else if (errno != EINTR && (errno != EAGAIN || !Ready(FromAgent, POLLIN, deadline))) {
      Why = "gave no answer within " + std::to_string(LimitMs) + " ms";
      return std::nullopt;
    }
  }
}

std::optional<std::string> AgentProcess::Ask(const std::string& line, int limitMs,
                                             std::size_t lineLimit) {
  // Why still holds the reason from the start or from the exchange that found the program gone.
  if (Pid < 0) return std::nullopt;
  const std::int64_t deadline = NowMs() + limitMs;
  LimitMs = limitMs;
  if (!Write(line + "\n", deadline)) return std::nullopt;
  return ReadLine(deadline, lineLimit);
}
