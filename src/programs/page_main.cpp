// The game in a browser page: each run starts from a fresh state, as a new program would.
#include "backends/page/run_in_page.h"
#include "program/program.h"
#include "state/game_state.h"

namespace {

int RunFreshProgram() {
  State = GameState{};
  return RunProgram();
}

}  // namespace

int main() {
  RunInPage(RunFreshProgram);
}
