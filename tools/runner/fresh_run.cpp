/*
 * Clears the global State, then runs RunProgram through RunHeadless.
 */
#include "runner/fresh_run.h"

#include "program/program.h"
#include "state/game_state.h"

RunOutcome RunFreshProgram(const HeadlessOptions& options) {
  State = GameState{};
  return RunHeadless(options, RunProgram);
}
