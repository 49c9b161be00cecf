#include "game/movement.h"

#include "game/direction.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "state/game_state.h"

namespace {

bool OnEdge(int x, int y) {
  return x == 0 || x == GetMaxX() || y == 0 || y == GetMaxY();
}

}  // namespace

void MovePlayer(int player) {
  const Step step = StepOf(State.Direction[player]);
  State.X[player] += step.Dx;
  State.Y[player] += step.Dy;
  const int x = State.X[player];
  const int y = State.Y[player];
  if (OnEdge(x, y)) State.Alive[player] = 0;
  // Any colour kills, whoever drew it; the starting points stay black, so they never do.
  if (GetPixel(x, y) != Black) State.Alive[player] = 0;
  // The crashing pixel is painted too, over whatever was there.
  PutPixel(x, y, State.Colour[player]);
}
