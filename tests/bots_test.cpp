// Computer players: a game they play replays from its recording without them, and also after
// going back to a tick; in a few positions each level chooses what its rule says it does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_run.h"
#include "bots/computer_player.h"
#include "bots/levels.h"
#include "game/controls.h"
#include "program/program.h"
#include "programs/command_line.h"
#include "runner/runner.h"
#include "services/snapshot.h"
#include "state/game_state.h"
#include "support/saved_runs.h"

namespace {

using ::testing::AnyOf;
using ::testing::Not;
using ::testing::StartsWith;

std::map<std::string, std::vector<std::uint8_t>> Written;

bool Keep(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  Written[path] = bytes;
  return true;
}

std::string WrittenText(const std::string& path) {
  return {Written[path].begin(), Written[path].end()};
}

struct Ran {
  int Status = 0;
  std::string Out;
  GameState Final;
};

Ran RunRunnerOn(const std::vector<std::string>& args, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out;
  const RunnerStreams io{in, out, out, Keep};
  Ran ran;
  ran.Status = RunRunner(args, io).Status;
  ran.Out = out.str();
  ran.Final = State;
  return ran;
}

// Three players chosen in the menu, the game started; player 1 types nothing more.
const std::string ThreePlayers = "0 43\n1 43\n2 115\n10 32\n";
constexpr std::int64_t GameStartsMs = 10;

// Every key the game's key table gives player 2 or 3.
std::set<char> KeysOfPlayers2And3() {
  std::set<char> keys;
  for (int player : {2, 3}) {
    for (char heading : {'1', '2', '3', '4', '6', '7', '8', '9'}) {
      keys.insert(SteeringKey(player, heading));
    }
    keys.insert(ColourKey(player, 1));
    keys.insert(ColourKey(player, -1));
  }
  return keys;
}

TEST(ComputerPlayers, AGameTheyPlayReplaysFromItsRecordingWithoutThem) {
  Written.clear();
  const Ran played = RunRunnerOn({"--seed", "7", "--bot", "3:easy", "--bot", "2", "--record",
                                  "game.rec", "--png", "a.png", "--state", "a.json", "-"},
                                 ThreePlayers);
  ASSERT_EQ(played.Status, 0) << played.Out;
  EXPECT_THAT(played.Final.ResultText, StartsWith("Vyhral hrac c.")) << "the game reached no end";
  const std::string recording = WrittenText("game.rec");
  // After the start, only the two bots' own players' keys, and never more at one moment than
  // there are bots.
  const std::set<char> allowed = KeysOfPlayers2And3();
  std::istringstream lines(recording);
  std::map<std::int64_t, int> atMoment;
  int botKeys = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::int64_t ms = 0;
    std::string code;
    if (!(fields >> ms >> code) || code == "end" || ms <= GameStartsMs) continue;
    const char key = static_cast<char>(std::toupper(std::stoi(code)));
    EXPECT_TRUE(allowed.count(key)) << line;
    EXPECT_LE(++atMoment[ms], 2) << line;
    ++botKeys;
  }
  EXPECT_GT(botKeys, 10) << recording;

  const Ran replayed = RunRunnerOn({"--png", "b.png", "--state", "b.json", "-"}, recording);
  EXPECT_EQ(replayed.Final.ResultText, played.Final.ResultText) << replayed.Out;
  EXPECT_TRUE(Written["a.png"] == Written["b.png"]) << "the replay's screen differs";
  EXPECT_EQ(WrittenText("a.json"), WrittenText("b.json"));

  // Played again, the bots type the same keys: nothing but the game and its seed steers them.
  RunRunnerOn({"--seed", "7", "--bot", "2", "--bot", "3:easy", "--record", "again.rec", "-"},
              ThreePlayers);
  EXPECT_EQ(WrittenText("again.rec"), recording);
}

// The moments keys reached the program at.
class KeyMoments final : public KeyRecorder {
 public:
  void Reached(const ScriptedKey& key) override { Moments.insert(key.AtMs); }
  void Ended(std::int64_t) override {}
  std::set<std::int64_t> Moments;
};

FrameBuffer RunToEnd(HeadlessBackend& backend, int (*program)()) {
  ResetKeyboard();
  try {
    RunOnBackend(backend, program);
  } catch (const HeadlessStop&) {
  }
  return backend.LastScreen();
}

TEST(ComputerPlayers, GoingBackToATickTheyTypeTheSameKeysAgain) {
  const std::vector<BotSeat> seats = {
      {1, BotLevel::Hard}, {2, BotLevel::Normal}, {3, BotLevel::Easy}};
  HeadlessOptions options;
  options.Seed = 11;
  options.UntilMs = 40'000;  // some 1300 ticks: enough turns of all three to come apart
  for (std::int64_t at = 0; at < 2; ++at) {
    ScriptedKey plus = ScriptedKey::Of(PcKey::Character('+'));
    plus.AtMs = at;
    options.Keys.push_back(plus);
  }
  for (const auto& [at, c] : {std::pair<std::int64_t, char>{2, 's'}, {10, ' '}}) {
    ScriptedKey key = ScriptedKey::Of(PcKey::Character(static_cast<std::uint8_t>(c)));
    key.AtMs = at;
    options.Keys.push_back(key);
  }
  SavedPoints.clear();
  ComputerPlayers straight(seats);
  KeyMoments typed;
  HeadlessOptions recorded = options;
  recorded.Sources = straight.Sources();
  recorded.Recorder = &typed;
  SavingBackend saving(recorded);
  const FrameBuffer through = RunToEnd(saving, FreshProgram);
  const GameState end = State;
  std::vector<SavedPoint> ticks;
  for (const SavedPoint& point : SavedPoints) {
    if (point.Place == ResumePlace::InGame) ticks.push_back(point);
  }
  ASSERT_GT(ticks.size(), 1000u);
  // Ticks where a bot typed: taken up there, it must type that key again.
  std::vector<std::size_t> typedAt;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (ticks[i].AtMs > GameStartsMs && typed.Moments.count(ticks[i].AtMs)) typedAt.push_back(i);
  }
  ASSERT_GT(typedAt.size(), 10u);
  for (const std::size_t at : {typedAt[typedAt.size() / 3], typedAt[typedAt.size() - 2]}) {
    ASSERT_GT(ticks[at].Game.Alive[1] + ticks[at].Game.Alive[2] + ticks[at].Game.Alive[3], 1)
        << "the game is over before tick " << at;
    const SavedPoint& point = ticks[at];
    TakeUpAt(point);
    ComputerPlayers again(seats);
    HeadlessOptions resumed = options;
    resumed.Sources = again.Sources();
    resumed.ResumedAtMs = point.AtMs;
    HeadlessBackend backend(resumed);
    const FrameBuffer after = RunToEnd(backend, ProgramTakenUp);
    EXPECT_TRUE(after.Pixels == through.Pixels) << "taken up at tick " << at;
    EXPECT_EQ(State.X, end.X) << "taken up at tick " << at;
    EXPECT_EQ(State.Direction, end.Direction) << "taken up at tick " << at;
  }
}

TEST(ComputerPlayers, TheCommandLinesNameThemInPlayerOrder) {
  const std::vector<std::string_view> arguments = {"--bot", "3:easy", "--bot=1"};
  const CommandLine line = ParseCommandLine(arguments);
  ASSERT_EQ(line.What, CommandLine::Action::Play) << line.Error;
  ASSERT_EQ(line.Bots.size(), 2u);
  EXPECT_EQ(line.Bots[0].Player, 1);
  EXPECT_EQ(line.Bots[0].Level, BotLevel::Hard);
  EXPECT_EQ(line.Bots[1].Player, 3);
  EXPECT_EQ(line.Bots[1].Level, BotLevel::Easy);
  EXPECT_EQ(DescribeBots(line.Bots), "pocitac hraje za 1 (hard), 3 (easy)");
}

// The page's ?bot= list names the same players as --bot once for each of its parts, and is
// refused where a --bot would be.
TEST(ComputerPlayers, ThePagesListNamesThemAsRepeatedBotOptions) {
  for (const std::string_view text : {"", "2", "3:easy,1", "1:normal,2:hard,3:easy"}) {
    std::vector<std::string> options;
    for (std::string_view rest = text; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      options.push_back("--bot=" + std::string(rest.substr(0, comma)));
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    const std::vector<std::string_view> arguments(options.begin(), options.end());
    const CommandLine line = ParseCommandLine(arguments);
    ASSERT_EQ(line.What, CommandLine::Action::Play) << line.Error;
    const auto listed = ParseBotSeatList(text);
    ASSERT_TRUE(listed.has_value()) << text;
    EXPECT_EQ(DescribeBots(*listed), DescribeBots(line.Bots)) << text;
  }
  for (const std::string_view refused : {"4", "0", "2:expert", "2,2", "2,", ",2", "2;3", "2:"}) {
    EXPECT_FALSE(ParseBotSeatList(refused).has_value()) << refused;
  }
}

// A board drawn by hand: lines of trail and a worm's way so far.
class Board {
 public:
  Board() {
    Screen.Width = 640;
    Screen.Height = 480;
    Screen.Pixels.assign(640 * 480, 0);
  }
  // A straight line from (x0, y0) to (x1, y1), horizontal, vertical or diagonal.
  Board& Line(int x0, int y0, int x1, int y1) {
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= steps; ++i) {
      const int x = x0 + (steps == 0 ? 0 : (x1 - x0) * i / steps);
      const int y = y0 + (steps == 0 ? 0 : (y1 - y0) * i / steps);
      Screen.Pixels[static_cast<std::size_t>(y) * 640 + x] = 15;
    }
    return *this;
  }
  FrameBuffer Screen;
};

struct Head {
  int X, Y;
  char Heading;
};

Position PositionOn(const Board& board, const std::vector<Head>& heads) {
  Position position;
  position.Board = &board.Screen;
  position.Players = static_cast<int>(heads.size());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    position.Worms[i + 1] = {heads[i].X, heads[i].Y, heads[i].Heading, true};
  }
  return position;
}

// Free pixels straight on from player 1's head in `heading`, up to 32.
int RunFrom(const Position& position, char heading) {
  const Worm& me = position.Worms[1];
  return FreeRun(position, me.X, me.Y, heading, 32);
}

// Far off, so that player 1 is not alone but nobody is near.
constexpr Head Faraway = {560, 60, '4'};

TEST(ComputerPlayerLevels, AWallAheadIsSeenLateByEasyAndInTimeByTheOthers) {
  // Player 1 came from the left along row 240; a long wall stands 10 pixels ahead.
  Board board;
  board.Line(60, 240, 100, 240).Line(110, 100, 110, 380);
  const Position position = PositionOn(board, {{100, 240, '6'}, Faraway});
  for (std::uint32_t seed = 1; seed <= 50; ++seed) {
    EXPECT_EQ(ChooseHeading(BotLevel::Easy, position, 1, seed), '6') << "seed " << seed;
  }
  for (const BotLevel level : {BotLevel::Normal, BotLevel::Hard}) {
    const char heading = ChooseHeading(level, position, 1, 1);
    EXPECT_NE(heading, '6') << BotLevelName(level);
    EXPECT_GE(RunFrom(position, heading), 16) << BotLevelName(level) << " turned to " << heading;
  }
}

TEST(ComputerPlayerLevels, HeadOnOnlyEasyGoesOnIntoTheOther) {
  // Players 1 and 2 on row 240, 30 pixels apart, heading at each other.
  Board board;
  board.Line(250, 240, 300, 240).Line(330, 240, 380, 240);
  const Position position = PositionOn(board, {{300, 240, '6'}, {330, 240, '4'}});
  EXPECT_EQ(ChooseHeading(BotLevel::Easy, position, 1, 1), '6');
  for (const BotLevel level : {BotLevel::Normal, BotLevel::Hard}) {
    // Off the row the other comes along, and not back towards its own trail.
    EXPECT_THAT(ChooseHeading(level, position, 1, 1), AnyOf('7', '8', '9', '1', '2', '3'))
        << BotLevelName(level);
  }
}

TEST(ComputerPlayerLevels, WhereTheSpaceSplitsHardGoesIntoTheLargerPart) {
  // Player 1 came up column 320 to (320, 300) under a wall at row 298. Left of it lies a closed
  // pocket of 19 x 22 pixels, right of it the open board.
  Board board;
  board.Line(320, 300, 320, 321)
      .Line(200, 298, 440, 298)
      .Line(300, 298, 300, 322)
      .Line(300, 322, 320, 322);
  for (const bool alone : {true, false}) {
    const Position position = alone ? PositionOn(board, {{320, 300, '8'}})
                                    : PositionOn(board, {{320, 300, '8'}, Faraway});
    EXPECT_THAT(ChooseHeading(BotLevel::Hard, position, 1, 1), AnyOf('9', '6', '3'))
        << (alone ? "alone" : "with another far off");
  }
}

TEST(ComputerPlayerLevels, OneWayOutEasyMostlyFindsItTheOthersAlways) {
  // A wall 2 pixels ahead of player 1 and a wall along its left: only down and back are open.
  Board board;
  board.Line(60, 240, 100, 240).Line(102, 100, 102, 380).Line(60, 238, 102, 238);
  const Position position = PositionOn(board, {{100, 240, '6'}, Faraway});
  int foundIt = 0;
  constexpr int Seeds = 200;
  for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
    foundIt += RunFrom(position, ChooseHeading(BotLevel::Easy, position, 1, seed)) >= 16;
  }
  // A beginner turns into danger now and then, but more often finds the way.
  EXPECT_GE(foundIt, Seeds / 2);
  EXPECT_LT(foundIt, Seeds);
  for (const BotLevel level : {BotLevel::Normal, BotLevel::Hard}) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      const char heading = ChooseHeading(level, position, 1, seed);
      EXPECT_GE(RunFrom(position, heading), 16) << BotLevelName(level) << " turned to " << heading;
    }
  }
}

TEST(ComputerPlayerLevels, NearAnotherHeadHardWeighsEveryTickAndKeepsOutOfADeadEnd) {
  // Player 1 heads right at (301, 241), between two of its own weighing points, into a corridor
  // one pixel high that ends after 35: clear for more than it looks ahead, and a dead end.
  // Player 2 is 31 pixels off, going away.
  Board board;
  board.Line(303, 240, 340, 240).Line(303, 242, 340, 242).Line(340, 240, 340, 242);
  board.Line(260, 241, 301, 241);
  const Position position = PositionOn(board, {{301, 241, '6'}, {320, 210, '8'}});
  ASSERT_GE(RunFrom(position, '6'), 32);
  EXPECT_THAT(ChooseHeading(BotLevel::Hard, position, 1, 1), AnyOf('9', '3', '8', '2'));
}

}  // namespace
