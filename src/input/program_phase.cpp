/*
 * Works out the screen from the game state by tests whose order matters.
 */
#include "input/program_phase.h"

#include "game/game_end.h"
#include "menu/main_menu.h"
#include "services/rounding_and_case.h"

namespace {

bool EveryPlayerAlive(const GameState& state) {
  for (int i = 1; i <= state.PlayerCount; ++i) {
    if (state.Alive[i] != 1) return false;
  }
  return true;
}

}  // namespace

ProgramPhase WaitingPhase(const GameState& state) {
  // Comes first because MenuKey can still hold the S that started the game.
  if (state.LastKey == EscapeKey) return ProgramPhase::Menu;  // a game ended before this menu
  if (UpCase(state.MenuKey) != StartKey) return ProgramPhase::Menu;  // no game started yet
  // One player out is enough to make it a result.
  if (state.LastKey == 0 && EveryPlayerAlive(state)) return ProgramPhase::ColourScreen;
  return ProgramPhase::Result;
}
