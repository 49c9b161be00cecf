// The players' keys: headings from each player's block of eight, no turning straight back, and
// colour keys that act whatever player the call is for.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/controls.h"
#include "state/game_state.h"

namespace {

struct KeyCase {
  int Player;
  std::uint8_t Key;
  std::string HeadingsBefore;  // players 1, 2, 3
  std::string HeadingsAfter;
  std::array<int, 3> ColoursBefore;
  std::array<int, 3> ColoursAfter;
};

const KeyCase KeyCases[] = {
    // Player 1's digits.
    {1, '8', "642", "842", {1, 2, 3}, {1, 2, 3}},
    {1, '3', "642", "342", {1, 2, 3}, {1, 2, 3}},
    {1, '4', "642", "642", {1, 2, 3}, {1, 2, 3}},  // straight back
    {1, '4', "842", "442", {1, 2, 3}, {1, 2, 3}},  // a quarter turn from up
    {1, '2', "442", "242", {1, 2, 3}, {1, 2, 3}},  // and then down: reversed in two turns
    {1, '6', "642", "642", {1, 2, 3}, {1, 2, 3}},  // the current heading
    {1, '5', "642", "642", {1, 2, 3}, {1, 2, 3}},
    {1, '0', "642", "642", {1, 2, 3}, {1, 2, 3}},
    {1, 'W', "642", "642", {1, 2, 3}, {1, 2, 3}},  // another player's key
    {1, 0, "642", "642", {1, 2, 3}, {1, 2, 3}},    // first half of a key without a character
    // Player 2's letters, either case.
    {2, 'q', "642", "672", {1, 2, 3}, {1, 2, 3}},
    {2, 'Q', "642", "672", {1, 2, 3}, {1, 2, 3}},
    {2, 'c', "642", "632", {1, 2, 3}, {1, 2, 3}},
    {2, 'd', "642", "642", {1, 2, 3}, {1, 2, 3}},  // straight back
    {2, '8', "642", "642", {1, 2, 3}, {1, 2, 3}},  // player 1's key
    {2, 'I', "642", "642", {1, 2, 3}, {1, 2, 3}},  // player 3's key
    // Player 3's letters and the comma; the scan codes of keys without a character act alike.
    {3, ',', "642", "643", {1, 2, 3}, {1, 2, 3}},
    {3, 'u', "642", "647", {1, 2, 3}, {1, 2, 3}},
    {3, 'I', "642", "642", {1, 2, 3}, {1, 2, 3}},  // straight back from down
    {3, 'I', "649", "648", {1, 2, 3}, {1, 2, 3}},  // Page Up
    {3, 'O', "647", "649", {1, 2, 3}, {1, 2, 3}},  // End
    {3, 'M', "644", "642", {1, 2, 3}, {1, 2, 3}},  // Right arrow
    {3, 'H', "644", "644", {1, 2, 3}, {1, 2, 3}},  // Up arrow
    // Colour keys act on their own player, whoever the call is for, and change no heading.
    {1, '+', "642", "642", {1, 2, 3}, {2, 2, 3}},
    {3, '+', "642", "642", {14, 2, 3}, {15, 2, 3}},
    {2, '+', "642", "642", {15, 2, 3}, {15, 2, 3}},
    {2, '-', "642", "642", {5, 2, 3}, {4, 2, 3}},
    {3, '-', "642", "642", {1, 2, 3}, {1, 2, 3}},  // never black
    {1, 't', "642", "642", {1, 2, 3}, {1, 3, 3}},
    {3, 'T', "642", "642", {1, 15, 3}, {1, 15, 3}},
    {1, 'r', "642", "642", {1, 2, 3}, {1, 1, 3}},
    {2, 'R', "642", "642", {1, 1, 3}, {1, 1, 3}},
    {3, 'R', "642", "642", {1, 9, 3}, {1, 8, 3}},
    {2, '[', "642", "642", {1, 2, 3}, {1, 2, 4}},
    {1, '[', "642", "642", {1, 2, 15}, {1, 2, 15}},
    {1, 'p', "642", "642", {1, 2, 3}, {1, 2, 2}},
    {3, 'P', "642", "642", {1, 2, 3}, {1, 2, 2}},  // Down arrow, not player 3's heading key
    {2, '{', "642", "642", {1, 2, 3}, {1, 2, 3}},  // upper-casing touches letters only
};

}  // namespace

TEST(HandleKey, ActsOnTheKeyForThePlayerCalled) {
  for (const KeyCase& c : KeyCases) {
    State = GameState{};
    for (int i = 1; i <= MaxPlayers; ++i) {
      State.Direction[i] = c.HeadingsBefore[i - 1];
      State.Colour[i] = static_cast<std::uint8_t>(c.ColoursBefore[i - 1]);
    }
    State.LastKey = c.Key;
    HandleKey(c.Player);
    const std::string context =
        "player " + std::to_string(c.Player) + ", key " + std::to_string(c.Key);
    for (int i = 1; i <= MaxPlayers; ++i) {
      EXPECT_EQ(State.Direction[i], c.HeadingsAfter[i - 1]) << context << ", heading of " << i;
      EXPECT_EQ(State.Colour[i], c.ColoursAfter[i - 1]) << context << ", colour of " << i;
    }
    EXPECT_EQ(State.LastKey, c.Key) << context;
  }
}
