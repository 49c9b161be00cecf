/*
 * Turns the last key into play and answers questions about the keys, all from two tables.
 * HandleKey folds letters to upper case, tries the colour keys and only then steers the given
 * player through State.Direction. The lookups search the same tables, by player or by key, so a
 * key changed in a row changes play and lookups together.
 */
#include "game/controls.h"

#include <algorithm>
#include <array>

#include "game/direction.h"
#include "services/colours.h"
#include "services/rounding_and_case.h"
#include "state/game_state.h"

namespace {

struct ColourKeyRow {
  char Key;
  int Player;
  int Change;
};

// The raising key of each player first, then the lowering one.
constexpr auto ColourKeys = std::to_array<ColourKeyRow>({
    {'+', 1, +1},
    {'-', 1, -1},
    {'T', 2, +1},
    {'R', 2, -1},
    {'[', 3, +1},
    {'P', 3, -1},
});

struct HeadingKeys {
  char Heading;
  std::array<char, MaxPlayers> ByPlayer;  // player 1's key first
};

constexpr auto DirectionKeys = std::to_array<HeadingKeys>({
    {'7', {'7', 'Q', 'U'}},
    {'8', {'8', 'W', 'I'}},
    {'9', {'9', 'E', 'O'}},
    {'4', {'4', 'A', 'J'}},
    {'6', {'6', 'D', 'L'}},
    {'1', {'1', 'Z', 'N'}},
    {'2', {'2', 'X', 'M'}},
    {'3', {'3', 'C', ','}},
});

constexpr int DarkestColour = Blue;  // black would draw an invisible, harmless trail
constexpr int BrightestColour = White;

bool ChangeColour(char key) {
  for (const ColourKeyRow& row : ColourKeys) {
    if (row.Key != key) continue;
    std::uint8_t& colour = State.Colour[row.Player];
    // The sum is an int, so it cannot wrap before the clamp; at either end the colour stays, yet
    // the key still counts as used.
    colour =
        static_cast<std::uint8_t>(std::clamp(colour + row.Change, DarkestColour, BrightestColour));
    return true;
  }
  return false;
}

void Steer(int player, char key) {
  for (const HeadingKeys& row : DirectionKeys) {
    if (row.ByPlayer[player - 1] != key) continue;
    // Only the current heading is judged, so a worm may still reverse in two turns.
    char& heading = State.Direction[player];
    // On heading '2' a key for '8' is ignored, since Opposite('8') is '2'; by way of '6' the same
    // reversal takes two keys.
    if (heading != Opposite(row.Heading)) heading = row.Heading;
    return;
  }
}

}  // namespace

char SteeringKey(int player, char heading) {
  for (const HeadingKeys& row : DirectionKeys) {
    if (row.Heading == heading) return row.ByPlayer[player - 1];
  }
  return 0;
}

char ColourKey(int player, int change) {
  for (const ColourKeyRow& row : ColourKeys) {
    if (row.Player == player && row.Change == change) return row.Key;
  }
  return 0;
}

char HeadingOfKey(char key) {
  for (const HeadingKeys& row : DirectionKeys) {
    for (char own : row.ByPlayer) {
      if (own == key) return row.Heading;
    }
  }
  return 0;
}

int ColourChangeOfKey(char key) {
  for (const ColourKeyRow& row : ColourKeys) {
    if (row.Key == key) return row.Change;
  }
  return 0;
}

void HandleKey(int player) {
  const char key = static_cast<char>(UpCase(State.LastKey));
  // Runs in each call, so with three players alive one '+' raises player 1's colour by three
  // steps, up to the brightest.
  if (ChangeColour(key)) return;
  Steer(player, key);
}
