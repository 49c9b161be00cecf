// Before every game: random headings, starting points and colours, distinct over all three
// slots, and the player-colours screen that shows them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "services/active_backend.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "support/headless_run_helper.h"
#include "support/screen_fixture.h"

namespace {

// "+" in the menu for every player beyond the first, then "s": the run stops on the colours
// screen, waiting for its key.
ScriptRun ToColoursScreen(int players, std::uint32_t seed) {
  ScriptRunOptions options;
  options.Seed = seed;
  return RunScript(TypeText(0, std::string(players - 1, '+') + "s"), options);
}

template <typename T>
bool AllDifferent(const PerPlayer<T>& values) {
  return values[1] != values[2] && values[2] != values[3] && values[1] != values[3];
}

}  // namespace

TEST(SetupGame, StartsAreDistinctAndInsideTheFieldOverManySeeds) {
  const std::string headings = "12346789";
  for (int players = 1; players <= 3; ++players) {
    std::set<char> headingsSeen;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
      const ScriptRun run = ToColoursScreen(players, seed);
      ASSERT_EQ(run.Outcome.How, RunOutcome::End::WaitingForKey);
      const GameState& s = run.Final;
      const std::string context =
          std::to_string(players) + " players, seed " + std::to_string(seed);
      EXPECT_TRUE(AllDifferent(s.X)) << context;
      EXPECT_TRUE(AllDifferent(s.Y)) << context;
      EXPECT_TRUE(AllDifferent(s.Colour)) << context;
      for (int i = 1; i <= MaxPlayers; ++i) {
        if (i <= players) {
          EXPECT_EQ(s.Alive[i], 1) << context;
          EXPECT_GE(s.X[i], 30) << context;
          EXPECT_LE(s.X[i], 639 - 71) << context;
          EXPECT_GE(s.Y[i], 30) << context;
          EXPECT_LE(s.Y[i], 479 - 71) << context;
          EXPECT_GE(s.Colour[i], 1) << context;
          EXPECT_LE(s.Colour[i], 15) << context;
          EXPECT_NE(headings.find(s.Direction[i]), std::string::npos) << context;
          headingsSeen.insert(s.Direction[i]);
        } else {  // the defaults of a slot out of the game
          EXPECT_EQ(s.Alive[i], 0) << context;
          EXPECT_EQ(s.X[i], 20 * i) << context;
          EXPECT_EQ(s.Y[i], 10 * i) << context;
          EXPECT_EQ(s.Colour[i], i) << context;
        }
      }
    }
    EXPECT_EQ(headingsSeen.size(), 8u) << players << " players";
  }
}

TEST(SetupGame, SlotsOutOfTheGameKeepTheLastGamesHeading) {
  const std::uint32_t seed = 5;
  const char first = ToColoursScreen(3, seed).Final.Direction[3];
  // Player 3 turns left or down in the first tick of a three-player game, then Esc, and then a
  // two-player game is set up.
  const bool vertical = first == '2' || first == '8';
  const char turned = vertical ? '4' : '2';
  ScriptRunOptions options;
  options.Seed = seed;
  const ScriptRun run = RunScript(TypeText(0, "++s") + TypeText(1000, vertical ? " j" : " m") +
                                      TypeText(1030, "\x1b") + TypeText(2000, "-s"),
                                  options);
  ASSERT_EQ(run.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(run.Outcome.TimeMs, 2000) << "on the second colours screen";
  EXPECT_EQ(run.Final.PlayerCount, 2);
  EXPECT_EQ(run.Final.Direction[3], turned);
  EXPECT_EQ(run.Final.Alive[3], 0);
  EXPECT_EQ(run.Final.X[3], 60);
  EXPECT_EQ(run.Final.Y[3], 30);
  EXPECT_EQ(run.Final.Colour[3], 3);
}

TEST(ShowPlayerColours, ShowsEachPlayerTheirColour) {
  for (int players = 1; players <= 3; ++players) {
    const ScriptRun run = ToColoursScreen(players, 11);
    HeadlessScreen expected;
    SetTextJustify(CenterText, CenterText);
    SetColor(White);
    OutTextXY(320, 227, "Barvy hracu:");
    for (int i = 1; i <= players; ++i) {
      SetColor(run.Final.Colour[i]);
      OutTextXY(320, 240 + 10 * i, "HRAC CISLO " + std::to_string(i));
    }
    SetColor(Red);
    OutTextXY(320, 310, "Stisknete prosim cokoliv pro zahrajeni hry ...");
    EXPECT_TRUE(run.Screen.Pixels == CurrentScreen().Pixels) << players << " players";
    EXPECT_EQ(run.Screen.Background, Black);
  }
}
