// The sync test finds a game that does not play again as it played: a fault that shows only
// when a stretch of the run is played again (a clock, a random generator or a field of the
// state that differs then) is named at the first resume point it touches, with the point it
// was played again from. A run without one ends exactly as a plain run.
#include "runner/sync_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program/program.h"
#include "recording/key_script.h"
#include "runner/fresh_run.h"
#include "services/random.h"
#include "services/snapshot.h"
#include "state/game_state_fields.h"

namespace {

struct Point {
  std::int64_t AtMs;
  ResumePlace Place;
};

// The headless backend noting where the program can be taken up, in a plain run.
class NotingBackend final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void AtResumePoint(ResumePlace place) override { Points.push_back({NowMs(), place}); }
  std::vector<Point> Points;
};

enum class Fault { ClockAhead, RandomDrawnOnceMore, WormMoved };

// Plays again with a fault from one point on: the moment and place it is first reached again.
class FaultyWhenPlayedAgain final : public SyncTestBackend {
 public:
  FaultyWhenPlayedAgain(HeadlessOptions options, int pointsBack, Fault fault, Point at)
      : SyncTestBackend(std::move(options), pointsBack), What(fault), At(at) {}

  void AtResumePoint(ResumePlace place) override {
    if (PlayingAgain() && NowMs() == At.AtMs && place == At.Place) {
      if (What == Fault::ClockAhead) Ahead = true;
      if (What == Fault::RandomDrawnOnceMore) Random(2);
      if (What == Fault::WormMoved) ++State.X[1];
    }
    if (!PlayingAgain()) Ahead = false;
    SyncTestBackend::AtResumePoint(place);
  }
  std::int64_t NowMicros() override {
    return HeadlessBackend::NowMicros() + (Ahead && PlayingAgain() ? 1000 : 0);
  }

 private:
  Fault What;
  Point At;
  bool Ahead = false;
};

HeadlessOptions Golden(const std::string& name, std::uint32_t seed) {
  std::ifstream file(std::string(ORVAN_GOLDEN_DIR) + "/" + name + ".keys");
  std::string error;
  const auto script = ParseScript(file, error);
  EXPECT_TRUE(script) << error;
  HeadlessOptions options;
  options.Seed = seed;
  options.Keys = script ? script->Keys : std::vector<ScriptedKey>{};
  options.UntilMs = script ? script->EndMs : std::nullopt;
  return options;
}

std::vector<Point> PointsOf(const HeadlessOptions& options) {
  State = GameState{};
  ResetKeyboard();
  NotingBackend noting(options);
  RunHeadlessOn(noting, RunProgram);
  return noting.Points;
}

TEST(SyncTest, APlayedAgainRunWithoutAFaultEndsAsAPlainRun) {
  for (const int back : {1, 8, MaxSyncTestPoints}) {
    const HeadlessOptions options = Golden("menu_after_three_players", 9);
    const RunOutcome plain = RunFreshProgram(options);
    const GameState plainState = State;
    SyncTestBackend backend(options, back);
    const SyncTestResult sync = backend.Run();
    const std::string what = "back " + std::to_string(back);
    EXPECT_FALSE(sync.Differs) << what << ": " << DescribeDifference(*sync.Differs);
    EXPECT_EQ(sync.Outcome.How, plain.How) << what;
    EXPECT_EQ(sync.Outcome.TimeMs, plain.TimeMs) << what;
    EXPECT_EQ(sync.Outcome.Screen.Pixels, plain.Screen.Pixels) << what;
    EXPECT_EQ(DifferingFields(State, plainState), std::vector<const char*>{}) << what;
    const auto points = static_cast<int>(PointsOf(options).size());
    EXPECT_EQ(sync.Points, points) << what;
    // Each point but the first is gone back from, over `back` points or to the start.
    int playedAgain = 0;
    for (int i = 1; i < points; ++i) playedAgain += std::min(i, back) + 1;
    EXPECT_EQ(sync.PlayedAgain, playedAgain) << what;
  }
}

TEST(SyncTest, AFaultIsNamedAtTheFirstPointItTouches) {
  constexpr int Back = 8;
  const HeadlessOptions options = Golden("menu_after_three_players", 9);
  const std::vector<Point> points = PointsOf(options);
  ASSERT_GT(points.size(), 100u);
  std::vector<std::size_t> picks = {1, 2, Back + 5, points.size() / 2, points.size() - 1};
  // The first point of the run's second menu, after its first game.
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].Place == ResumePlace::TopOfLoop) picks.push_back(i);
  }
  ASSERT_EQ(picks.size(), 6u) << "a run of two menus";
  struct Case {
    Fault Kind;
    std::string Named;  // the difference after "...: "
  };
  for (const std::size_t pick : picks) {
    const Point& at = points[pick];
    const Point& from = points[pick < Back ? 0 : pick - Back];
    for (const Case& c :
         {Case{Fault::ClockAhead, "the time (" + std::to_string(at.AtMs + 1) + " ms)"},
          Case{Fault::RandomDrawnOnceMore, "the random generator"}, Case{Fault::WormMoved, "X"}}) {
      FaultyWhenPlayedAgain backend(options, Back, c.Kind, at);
      const SyncTestResult sync = backend.Run();
      ASSERT_TRUE(sync.Differs) << "point " << pick << ", " << c.Named;
      const std::string place = at.Place == ResumePlace::InGame ? "in a game" : "at the menu";
      EXPECT_EQ(DescribeDifference(*sync.Differs),
                "played again from " + std::to_string(from.AtMs) + " ms, the run differs at " +
                    std::to_string(at.AtMs) + " ms, " + place + ": " + c.Named)
          << "point " << pick;
    }
  }
}

}  // namespace
