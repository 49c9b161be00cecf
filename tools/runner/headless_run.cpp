/*
 * Runs the program once on a headless backend and puts its ending into words. State, keyboard and
 * current backend are global, so the first two are reset before the run and the backend is
 * installed around it. A normal end yields an exit code, while a HeadlessStop exception unwinds
 * the program and becomes one of the two stopped outcomes.
 */
#include "runner/headless_run.h"

#include "services/backend.h"
#include "services/keyboard.h"
#include "services/program_exit.h"
#include "shell/game_state.h"
#include "shell/program.h"

RunOutcome RunHeadless(const HeadlessOptions& options) {
  State = GameState{};
  ResetKeyboard();
  HeadlessBackend backend(options);
  UseBackend(&backend);
  RunOutcome outcome;
  try {
    outcome.ExitCode = RunToExit(RunProgram);
  } catch (const HeadlessStop& stop) {
    outcome.How = stop.Why == HeadlessStop::Reason::WaitingForKey ? RunOutcome::End::WaitingForKey
                                                                  : RunOutcome::End::TimeLimit;
  }
  outcome.TimeMs = backend.NowMs();
  // The backend is a local of this function, so the global pointer must be cleared before it is
  // destroyed.
  UseBackend(nullptr);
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
  }
  return {};
}
