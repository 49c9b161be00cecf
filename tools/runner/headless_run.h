#pragma once
// Runs the whole program once on the headless backend, from a fresh state.
#include <cstdint>
#include <string>

#include "services/headless/headless_backend.h"

struct RunOutcome {
  enum class End { ProgramEnded, WaitingForKey, TimeLimit };
  End How = End::ProgramEnded;
  int ExitCode = 0;  // the program's, when it ended
  std::int64_t TimeMs = 0;
};

RunOutcome RunHeadless(const HeadlessOptions& options);

// The runner's last line: "ended: exit N at MS ms", "stopped: ...".
std::string DescribeOutcome(const RunOutcome& outcome);
