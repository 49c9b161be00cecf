// The game in a browser page: each run starts from a fresh state, as a new program would.
#include "services/web/run_in_page.h"
#include "shell/program.h"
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
