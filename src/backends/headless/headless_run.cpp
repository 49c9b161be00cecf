/*
 * Runs a program on the headless backend and turns both ways out of it, a returned exit code or a
 * thrown HeadlessStop, into one RunOutcome. Other exceptions pass through to the caller.
 * DescribeOutcome puts such an outcome into a line of text.
 */
#include "backends/headless/headless_run.h"

#include "services/backend.h"

RunOutcome RunHeadless(const HeadlessOptions& options, int (*program)()) {
  ResetKeyboard();
  HeadlessBackend backend(options);
  return RunHeadlessOn(backend, program);
}

RunOutcome RunHeadlessOn(HeadlessBackend& backend, int (*program)()) {
  RunOutcome outcome;
  try {
    outcome.ExitCode = RunOnBackend(backend, program);
  } catch (const HeadlessStop& stop) {
    switch (stop.Why) {
      case HeadlessStop::Reason::WaitingForKey:
        outcome.How = RunOutcome::End::WaitingForKey;
        break;
      case HeadlessStop::Reason::TimeLimit:
        outcome.How = RunOutcome::End::TimeLimit;
        break;
      case HeadlessStop::Reason::SourceFailed:
        outcome.How = RunOutcome::End::SourceFailed;
        break;
    }
  }
  // A stop at the limit reads the limit itself, not the deadline that passed it: with UntilMs 500,
  // a sleep from earlier until 516000 microseconds gives 500 ms.
  outcome.TimeMs = backend.NowMs();
  outcome.Screen = backend.LastScreen();
  return outcome;
}

std::string DescribeOutcome(const RunOutcome& outcome) {
  const std::string at = " at " + std::to_string(outcome.TimeMs) + " ms";
  switch (outcome.How) {
    case RunOutcome::End::ProgramEnded:
      return "ended: exit " + std::to_string(outcome.ExitCode) + at;
    case RunOutcome::End::WaitingForKey:
      return "stopped: waiting for a key" + at;
    case RunOutcome::End::TimeLimit:
      return "stopped: time limit" + at;
    case RunOutcome::End::Signal:
      return "stopped: signal" + at;
    case RunOutcome::End::SourceFailed:
      return "stopped: a player's key source failed" + at;
  }
  return {};
}
