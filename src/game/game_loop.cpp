#include "game/game_loop.h"

#include "game/controls.h"
#include "game/game_end.h"
#include "game/movement.h"
#include "services/delay.h"
#include "services/keyboard.h"
#include "services/resume_point.h"
#include "state/game_state.h"

namespace {

// One key a tick at the most; keys typed faster wait for the next ticks, in order.
void TakeKey() {
  if (!KeyPressed()) return;
  State.LastKey = ReadKey();
  for (int i = 1; i <= State.PlayerCount; ++i) {
    if (State.Alive[i] == 1) HandleKey(i);
  }
}

// Lower numbers move first, so they win a pixel both heads reach in the same tick.
void MovePlayers() {
  for (int i = 1; i <= State.PlayerCount; ++i) {
    if (State.Alive[i] == 1) MovePlayer(i);
  }
}

}  // namespace

void RunGame() {
  do {
    MarkResumePoint(ResumePlace::InGame);
    TakeKey();
    MovePlayers();
    CheckGameEnd();
    Delay(State.TickDelay);
  } while (State.LastKey != EscapeKey);
}
