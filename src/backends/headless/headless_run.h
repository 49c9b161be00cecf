#pragma once
// The window's twin without a display: a program run on the headless backend, to its end or
// until it stops (waiting for a key the script does not have, or at the time limit).
#include <cstdint>
#include <string>

#include "backends/headless/headless_backend.h"

struct RunOutcome {
  // Signal: in a room; SourceFailed: a key source threw HeadlessStop::Reason::SourceFailed.
  enum class End { ProgramEnded, WaitingForKey, TimeLimit, Signal, SourceFailed };
  End How = End::ProgramEnded;
  int ExitCode = 0;  // the program's, when it ended
  std::int64_t TimeMs = 0;
  FrameBuffer Screen;  // as the run left it; empty when graphics did not start
};

RunOutcome RunHeadless(const HeadlessOptions& options, int (*program)());
// The same on a backend made by the caller, the keyboard as it stands.
RunOutcome RunHeadlessOn(HeadlessBackend& backend, int (*program)());

// The runner's last line: "ended: exit N at MS ms", "stopped: ...".
std::string DescribeOutcome(const RunOutcome& outcome);
