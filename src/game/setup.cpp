/*
 * Deals a new game into State for the slots up to PlayerCount, which must be set beforehand.
 * Headings, places and colours are drawn in turn, and the latter two are drawn again until no two
 * slots clash.
 */
#include "game/setup.h"

#include "services/colours.h"
#include "services/graphics.h"
#include "services/random.h"
#include "state/game_state.h"

namespace {

template <typename T>
bool AllDifferent(const PerPlayer<T>& values) {
  // Slot 0 is left out: players count from 1.
  return values[1] != values[2] && values[2] != values[3] && values[1] != values[3];
}

void DrawHeadings() {
  for (int i = 1; i <= State.PlayerCount; ++i) {
    // A '5' would leave the worm standing still, so it is drawn again.
    do {
      State.Direction[i] = static_cast<char>('1' + Random(9));
    } while (State.Direction[i] == '5');
  }
}

// The slots out of the game keep their defaults, and these take part in the test too.
void DrawStartingPoints() {
  // The defaults differ from slot to slot, 20, 40, 60 across and 10, 20, 30 down, so two idle
  // slots cannot clash.
  for (int i = 1; i <= MaxPlayers; ++i) {
    State.X[i] = static_cast<std::int16_t>(20 * i);
    State.Y[i] = static_cast<std::int16_t>(10 * i);
  }
  do {
    for (int i = 1; i <= State.PlayerCount; ++i) {
      State.X[i] = static_cast<std::int16_t>(Random(GetMaxX() - 100) + 30);
      State.Y[i] = static_cast<std::int16_t>(Random(GetMaxY() - 100) + 30);
    }
  } while (!AllDifferent(State.X) || !AllDifferent(State.Y));
}

void DrawColours() {
  for (int i = 1; i <= MaxPlayers; ++i) State.Colour[i] = static_cast<std::uint8_t>(i);
  do {
    for (int i = 1; i <= State.PlayerCount; ++i) {
      State.Colour[i] = static_cast<std::uint8_t>(Blue + Random(White - Blue + 1));  // never black
    }
  } while (!AllDifferent(State.Colour));
}

}  // namespace

void SetupGame() {
  DrawHeadings();
  DrawStartingPoints();
  for (int i = 1; i <= MaxPlayers; ++i) State.Alive[i] = i <= State.PlayerCount ? 1 : 0;
  DrawColours();
}
