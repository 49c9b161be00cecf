// A run saved where the program can be taken up again, and continued from there, ends as the
// run played straight through: same screen, same state, same time. Online play relies on it to
// go back and take in a key that came late.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "backends/headless/headless_run.h"
#include "program/program.h"
#include "recording/key_script.h"
#include "services/snapshot.h"
#include "state/game_state_fields.h"
#include "support/saved_runs.h"

namespace {

struct Ending {
  RunOutcome Outcome;
  GameState Game;
};

Ending RunOn(HeadlessBackend& backend, int (*program)()) {
  ResetKeyboard();
  Ending ending;
  ending.Outcome = RunHeadlessOn(backend, program);
  ending.Game = State;
  return ending;
}

KeyScript GoldenScript(const std::string& name) {
  std::ifstream file(std::string(ORVAN_GOLDEN_DIR) + "/" + name + ".keys");
  std::string error;
  const auto script = ParseScript(file, error);
  EXPECT_TRUE(script) << error;
  return script.value_or(KeyScript{});
}

void ExpectSameEnding(const Ending& straight, const Ending& resumed, const std::string& what) {
  EXPECT_EQ(resumed.Outcome.How, straight.Outcome.How) << what;
  EXPECT_EQ(resumed.Outcome.ExitCode, straight.Outcome.ExitCode) << what;
  EXPECT_EQ(resumed.Outcome.TimeMs, straight.Outcome.TimeMs) << what;
  EXPECT_EQ(resumed.Outcome.Screen.Pixels, straight.Outcome.Screen.Pixels) << what;
  EXPECT_EQ(resumed.Outcome.Screen.Background, straight.Outcome.Screen.Background) << what;
  EXPECT_EQ(DifferingFields(resumed.Game, straight.Game), std::vector<const char*>{}) << what;
}

TEST(Resume, ARunTakenUpAtAnyOfItsResumePointsEndsAsPlayedStraight) {
  struct Case {
    const char* Golden;
    std::uint32_t Seed;
    std::size_t Points;  // the menus the run opens; a point between every two ticks besides
  };
  // Games with results and with Esc, one to three players, more than one game a run.
  for (const Case& c : {Case{"esc_then_next_game", 3, 2}, Case{"menu_after_three_players", 9, 2},
                        Case{"two_players_one_wins", 5, 1}}) {
    const KeyScript script = GoldenScript(c.Golden);
    HeadlessOptions options;
    options.Seed = c.Seed;
    options.Keys = script.Keys;
    options.UntilMs = script.EndMs;
    SavedPoints.clear();
    SavingBackend saving(options);
    const Ending straight = RunOn(saving, FreshProgram);
    const std::vector<SavedPoint> points = SavedPoints;
    const auto menus = std::count_if(points.begin(), points.end(), [](const SavedPoint& point) {
      return point.Place == ResumePlace::TopOfLoop;
    });
    ASSERT_EQ(static_cast<std::size_t>(menus), c.Points) << c.Golden;
    ASSERT_GT(points.size(), c.Points + 10) << "a game of ten ticks at least";
    std::size_t inGame = 0;
    for (const SavedPoint& point : points) {
      // Every menu's point, and a game's first, last and every 7th tick's.
      const bool tick = point.Place == ResumePlace::InGame;
      if (tick && inGame++ % 7 != 0 && &point != &points.back()) continue;
      TakeUpAt(point);
      HeadlessOptions from = options;
      from.ResumedAtMs = point.AtMs;
      HeadlessBackend backend(from);
      ExpectSameEnding(straight, RunOn(backend, ProgramTakenUp),
                       std::string(c.Golden) + " from " + std::to_string(point.AtMs) + " ms");
    }
  }
}

// A screen brought back carries a version above any shown before, so a backend comparing
// versions shows it whole even where a later frame had the same version.
TEST(Resume, ARestoredScreenIsNewerThanAnyShownBefore) {
  const KeyScript script = GoldenScript("two_players_one_wins");
  HeadlessOptions options;
  options.Seed = 5;
  options.Keys = script.Keys;
  SavedPoints.clear();
  SavingBackend saving(options);
  RunOn(saving, FreshProgram);
  ASSERT_FALSE(SavedPoints.empty());
  const std::uint64_t latest = SaveGraphics().Screen.Version;
  RestoreServices(SavedPoints.front().Services);
  const FrameBuffer& restored = SaveGraphics().Screen;
  EXPECT_GT(restored.Version, latest);
  for (std::uint64_t row : restored.RowVersions) EXPECT_EQ(row, restored.Version);
  EXPECT_EQ(restored.Pixels, SavedPoints.front().Services.Graphics.Screen.Pixels);
}

}  // namespace
