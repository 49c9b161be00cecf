// The settings editor under the menu: the speed chart of all 256 codes, the two values beside
// their labels, the keys that change them within their bounds, and the keys that leave.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "services/active_backend.h"
#include "services/colours.h"
#include "services/font.h"
#include "support/headless_run_helper.h"

namespace {

// Each key at its own millisecond, so none is lost to a full keyboard.
std::string OneByOne(const std::string& keys) {
  std::string script;
  int ms = 0;
  for (unsigned char c : keys) script += std::to_string(ms++) + " " + std::to_string(c) + "\n";
  return script;
}

std::string Repeated(int times, char key) {
  return std::string(static_cast<std::size_t>(times), key);
}

// Pixels of the 8 x 8 cell centred on (x, y) that differ from `code`'s glyph in `colour`; with a
// `ground` colour the rest of the cell must show it, without one only the glyph is compared.
int CellMismatches(const FrameBuffer& screen, int x, int y, std::uint8_t code, int colour,
                   int ground = -1) {
  int wrong = 0;
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const bool lit = GlyphOf(code)[row] & (0x80 >> column);
      if (!lit && ground < 0) continue;
      wrong += screen.At(x - 3 + column, y - 4 + row) != (lit ? colour : ground);
    }
  }
  return wrong;
}

// The player count and the speed symbol in green, over the dark grey block that erased the old.
void ExpectSettingsShown(const ScriptRun& run, int playerCount, int tickDelay) {
  EXPECT_EQ(CellMismatches(run.Screen, 160, 298, '0' + playerCount, 2, 8), 0) << "player count";
  EXPECT_EQ(CellMismatches(run.Screen, 160, 310, 255 - tickDelay, 2, 8), 0) << "speed symbol";
}

// A chart row on 640 x 480: the codes it shows wholly inside the screen, from its first cell on.
struct ChartRow {
  int Y;
  int FirstCode, LastCode;
  int FirstX;
};

const ChartRow ChartRows[] = {
    {190, 0, 61, 18},    {200, 61, 121, 28},  {210, 121, 181, 28},
    {220, 181, 241, 28}, {230, 241, 255, 28},
};

// Every code in its cell, light blue for `current` and light red for the rest, with nothing
// between the cells; past the last whole cell a row may go on in part to the right edge.
void ExpectChart(const FrameBuffer& screen, int current) {
  for (const ChartRow& row : ChartRows) {
    int wrongCells = 0;
    for (int code = row.FirstCode; code <= row.LastCode; ++code) {
      const int x = row.FirstX + 10 * (code - row.FirstCode);
      wrongCells += CellMismatches(screen, x, row.Y, code, code == current ? 9 : 12, 0) != 0;
    }
    EXPECT_EQ(wrongCells, 0) << "chart row at y " << row.Y << ", light blue " << current;

    const int lastRight = row.FirstX + 10 * (row.LastCode - row.FirstCode) + 4;
    const bool endsInside = row.LastCode == 255;
    int between = 0;
    for (int y = row.Y - 4; y <= row.Y + 3; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool inCell = x >= row.FirstX - 3 && (x - (row.FirstX - 3)) % 10 < 8;
        const bool pastLast = x > lastRight;
        if ((inCell && !pastLast) || (pastLast && !endsInside)) continue;
        between += screen.At(x, y) != 0;
      }
    }
    EXPECT_EQ(between, 0) << "chart row at y " << row.Y;
  }
}

}  // namespace

TEST(SpeedChart, ShowsEveryCodeWithTheSpeedSymbolInLightBlue) {
  struct Case {
    std::string Keys;
    int TickDelay;
  };
  const Case cases[] = {
      {"", 30},                   // code 225 at start-up
      {Repeated(29, '*'), 1},     // the fastest: code 254
      {Repeated(225, '/'), 255},  // the slowest: code 0, which shows nothing
  };
  for (const Case& c : cases) {
    const ScriptRun run = RunScript(OneByOne(c.Keys));
    ASSERT_EQ(run.Final.TickDelay, c.TickDelay);
    ExpectChart(run.Screen, 255 - c.TickDelay);
    ExpectSettingsShown(run, 1, c.TickDelay);
  }
}

// On 640 x 350 the chart keeps its offset below the top: its rows lie at y 188 to 228.
TEST(SpeedChart, FollowsTheTopOfAShortScreen) {
  ScriptRunOptions options;
  options.Height = 350;
  const ScriptRun run = RunScript("", options);
  EXPECT_EQ(CellMismatches(run.Screen, 18, 188, 0, 12), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 28, 188, 1, 12), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 28, 198, 61, 12), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 28 + 10 * (225 - 181), 218, 225, 9), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 28 + 10 * 14, 228, 255, 12), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 160, 236, '1', 2, 8), 0) << "player count";
  EXPECT_EQ(CellMismatches(run.Screen, 160, 244, 225, 2, 8), 0) << "speed symbol";
}

// On an 800-pixel-wide screen the chart starts at R(799 / 35) = 23 and the two values stand at
// R(799 / 4) = 200.
TEST(SpeedChart, StartsAtAThirtyFifthOfTheWidth) {
  ScriptRunOptions options;
  options.Width = 800;
  const ScriptRun run = RunScript("", options);
  EXPECT_EQ(CellMismatches(run.Screen, 23 + 10, 190, 1, LightRed, 0), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 23 + 10, 200, 61, LightRed, 0), 0);
  EXPECT_EQ(CellMismatches(run.Screen, 200, 298, '1', Green, DarkGray), 0) << "player count";
  EXPECT_EQ(CellMismatches(run.Screen, 200, 310, 225, Green, DarkGray), 0) << "speed symbol";
}

TEST(Settings, StayWithinTheirBoundsWhateverIsPressed) {
  struct Case {
    std::string Keys;
    int PlayerCount;
    int TickDelay;
  };
  const Case cases[] = {
      {"", 1, 30},
      {"+", 2, 30},
      {"++", 3, 30},
      {"+++++", 3, 30},
      {"-", 1, 30},
      {"+-", 1, 30},
      {"+++-", 2, 30},
      {"++-+-+", 3, 30},
      {"/", 1, 31},
      {"*", 1, 29},
      {Repeated(29, '*'), 1, 1},
      {Repeated(40, '*'), 1, 1},
      {Repeated(40, '*') + "/", 1, 2},
      {Repeated(225, '/'), 1, 255},
      {Repeated(300, '/'), 1, 255},
      {Repeated(300, '/') + "*", 1, 254},
      {"x=_ 09\r\x1b\t", 1, 30},  // other keys change nothing
      {std::string("+\0+", 3), 3, 30},
  };
  for (const Case& c : cases) {
    const ScriptRun run = RunScript(OneByOne(c.Keys));
    const std::string context =
        "keys \"" + c.Keys.substr(0, 12) + "\" (" + std::to_string(c.Keys.size()) + ")";
    ASSERT_EQ(run.Outcome.How, RunOutcome::End::WaitingForKey) << context;
    EXPECT_EQ(run.Final.PlayerCount, c.PlayerCount) << context;
    EXPECT_EQ(run.Final.TickDelay, c.TickDelay) << context;
    ExpectSettingsShown(run, c.PlayerCount, c.TickDelay);
  }
}

// A key without a character comes as character 0 and its scan code: the 0 only redraws, and the
// scan code acts as the character of that code.
TEST(Settings, KeysWithoutACharacterActThroughTheirSecondHalf) {
  const ScriptRun first = RunScript("");
  const ScriptRun arrows = RunScript("0 0 72\n1 0 75\n2 0 77\n3 0 80\n");  // Up, Left, Right, Down
  EXPECT_EQ(arrows.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(arrows.Final.PlayerCount, 1);
  EXPECT_EQ(arrows.Final.TickDelay, 30);
  EXPECT_TRUE(arrows.Screen.Pixels == first.Screen.Pixels) << "arrows only redraw";

  const ScriptRun pageDown = RunScript("0 0 81\n");  // "Q"
  EXPECT_EQ(pageDown.Outcome.How, RunOutcome::End::ProgramEnded);
  EXPECT_EQ(pageDown.Outcome.ExitCode, 0);

  const ScriptRun del = RunScript("0 43\n1 0 83\n");  // "+", then Delete: "S"
  EXPECT_EQ(del.Outcome.How, RunOutcome::End::WaitingForKey) << "on the colours screen";
  EXPECT_EQ(del.Final.MenuKey, 'S');
  EXPECT_EQ(del.Final.Alive[1] + del.Final.Alive[2], 2) << "a two-player game is set up";
}

TEST(Settings, SInEitherCaseStartsAGameWithTheChosenSettings) {
  for (const char* start : {"+//s", "+//S"}) {
    const ScriptRun run = RunScript(OneByOne(start));
    EXPECT_EQ(run.Outcome.How, RunOutcome::End::WaitingForKey) << start;
    EXPECT_EQ(run.Screen.Background, Black) << start << ": the colours screen is black";
    EXPECT_EQ(run.Final.Alive[1] + run.Final.Alive[2] + run.Final.Alive[3], 2) << start;
    EXPECT_EQ(run.Final.TickDelay, 32) << start;
  }
}
