#include "game/game_loop.h"

#include "shell/game_state.h"

// FIXME: stand-in until the game exists.
void RunGame() {
  State.LastKey = 27;
}
