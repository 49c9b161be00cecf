// The shared screen: centred text placement, clipping, glyphs, background colour, rounding.
#include "services/graphics.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "backends/shared/palette.h"
#include "services/active_backend.h"
#include "services/colours.h"
#include "services/font.h"
#include "services/rounding_and_case.h"
#include "support/screen_fixture.h"

namespace {

const std::string Block(int length) {
  return std::string(length, '\xDB');
}

void CentredText(int size) {
  SetTextStyle(DefaultFont, HorizDir, size);
  SetTextJustify(CenterText, CenterText);
}

}  // namespace

struct PlacementCase {
  int Size;
  int Length;
  int X, Y;
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
  *out << "size " << c.Size << ", " << c.Length << " blocks at (" << c.X << ", " << c.Y << ")";
}

class TextPlacement : public ::testing::TestWithParam<PlacementCase> {};

// Full blocks fill their cells, so the drawn pixels must be exactly the box of the centring rule:
// columns x - 4nL + 1 .. x + 4nL, rows y - 4n .. y + 4n - 1 (size 0 drawn as size 1).
TEST_P(TextPlacement, BlocksCoverExactlyTheCentredBox) {
  const PlacementCase c = GetParam();
  HeadlessScreen screen;
  CentredText(c.Size);
  SetColor(Yellow);
  OutTextXY(c.X, c.Y, Block(c.Length));
  const int n = c.Size == 0 ? 1 : c.Size;
  const int left = c.X - 4 * n * c.Length + 1, right = c.X + 4 * n * c.Length;
  const int top = c.Y - 4 * n, bottom = c.Y + 4 * n - 1;
  const PixelCount count = CountColour(Yellow, left, top, right, bottom);
  EXPECT_EQ(count.Inside, (right - left + 1) * (bottom - top + 1));
  EXPECT_EQ(count.Outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    SizesAndLengths, TextPlacement,
    ::testing::Values(PlacementCase{1, 1, 320, 240}, PlacementCase{1, 5, 100, 50},
                      PlacementCase{2, 3, 213, 16}, PlacementCase{3, 5, 355, 19},
                      PlacementCase{0, 2, 40, 30}, PlacementCase{1, 74, 320, 37}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
      const PlacementCase& c = info.param;
      return "Size" + std::to_string(c.Size) + "_Length" + std::to_string(c.Length) + "_At" +
             std::to_string(c.X) + "x" + std::to_string(c.Y);
    });

// The other justifications put the point at the string's edge: left or right, top or bottom.
TEST(TextJustification, OtherJustificationsPutThePointAtAnEdge) {
  struct Case {
    int Horizontal, Vertical;
    int Left, Top;  // of three blocks at size 2 (48 x 16) drawn at (100, 50)
  };
  const Case cases[] = {
      {LeftText, TopText, 100, 50},    {RightText, BottomText, 53, 35},
      {CenterText, TopText, 77, 50},   {LeftText, BottomText, 100, 35},
      {RightText, CenterText, 53, 42},
  };
  for (const Case& c : cases) {
    HeadlessScreen screen;
    SetTextStyle(DefaultFont, HorizDir, 2);
    SetTextJustify(c.Horizontal, c.Vertical);
    SetColor(Yellow);
    OutTextXY(100, 50, Block(3));
    const PixelCount count = CountColour(Yellow, c.Left, c.Top, c.Left + 47, c.Top + 15);
    EXPECT_EQ(count.Inside, 48 * 16) << c.Horizontal << "," << c.Vertical;
    EXPECT_EQ(count.Outside, 0) << c.Horizontal << "," << c.Vertical;
  }
}

// Before any SetTextJustify the point is the string's top left corner.
TEST(TextJustification, StartsAtTheTopLeftCorner) {
  HeadlessScreen screen;
  SetColor(Yellow);
  OutTextXY(100, 50, Block(2));
  const PixelCount count = CountColour(Yellow, 100, 50, 115, 57);
  EXPECT_EQ(count.Inside, 16 * 8);
  EXPECT_EQ(count.Outside, 0);
}

// Console text goes by character cells of 8 x 8, whatever the text size.
TEST(ConsoleText, IsPlacedByCharacterCell) {
  HeadlessScreen screen;
  SetTextStyle(DefaultFont, HorizDir, 3);
  DrawConsoleText(2, 1, Block(2), LightGray);
  const PixelCount count = CountColour(LightGray, 16, 8, 31, 15);
  EXPECT_EQ(count.Inside, 16 * 8);
  EXPECT_EQ(count.Outside, 0);
}

TEST(TextClipping, StringReachingLeftOfColumnZeroIsNotDrawnAtAll) {
  HeadlessScreen screen;
  CentredText(1);
  SetColor(White);
  OutTextXY(6, 100, Block(2));  // left edge would be column -1
  OutTextXY(2, 200, Block(1));  // likewise; no part of either is drawn
  EXPECT_EQ(CountColour(White, 0, 0, GetMaxX(), GetMaxY()).Inside, 0);
  OutTextXY(7, 300, Block(2));  // left edge exactly column 0: drawn whole
  EXPECT_EQ(CountColour(White, 0, 296, 15, 303).Inside, 128);
}

TEST(TextClipping, CellsPastTheRightAndBottomEdgesAreCutAtTheScreen) {
  HeadlessScreen screen(320, 200);
  CentredText(2);
  SetColor(LightBlue);
  OutTextXY(316, 198, Block(1));  // box 309..324 x 190..205
  EXPECT_EQ(CountColour(LightBlue, 309, 190, 319, 199).Inside, 11 * 10);
  EXPECT_EQ(GetPixel(-1, 0), 0);
  PutPixel(320, 5, 9);
  PutPixel(-1, 5, 9);
  EXPECT_EQ(CountColour(LightBlue, 309, 190, 319, 199).Outside, 0);
  // Off the screen nothing is stored and nothing is read: each point just past an edge.
  for (const auto& [x, y] : {std::pair{320, 5}, {-1, 5}, {5, 200}, {5, -1}}) {
    PutPixel(x, y, LightBlue);
    EXPECT_EQ(GetPixel(x, y), 0) << x << "," << y;
  }
}

// Detection finds the VGA adapter (driver 9) and picks its 16-colour high mode (2).
TEST(Graphics, DetectionAnswersVgaInItsHighMode) {
  HeadlessScreen screen;
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  EXPECT_EQ(GraphResult(), GrOk);
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  // A fresh screen: every pixel background, shown black.
  EXPECT_EQ(CurrentScreen().Background, Black);
  EXPECT_EQ(CountColour(Black, 0, 0, GetMaxX(), GetMaxY()).Inside, 640 * 480);
}

TEST(TextGlyphs, OnlyGlyphPixelsAreDrawnAndCodeZeroDrawsNothing) {
  HeadlessScreen screen;
  CentredText(1);
  PutPixel(100, 100, 5);
  SetColor(LightRed);
  OutTextXY(100, 100, std::string(1, '\0'));
  OutTextXY(100, 100, " ");
  EXPECT_EQ(GetPixel(100, 100), 5);
  EXPECT_EQ(CountColour(LightRed, 0, 0, GetMaxX(), GetMaxY()).Inside, 0);

  OutTextXY(100, 100, "A");  // strokes in colour 12, the rest of the cell untouched
  const PixelCount strokes = CountColour(LightRed, 97, 96, 104, 103);
  EXPECT_GT(strokes.Inside, 10);
  EXPECT_LT(strokes.Inside, 64);
  EXPECT_EQ(strokes.Outside, 0);
}

TEST(TextGlyphs, FontHasThePcCodePage) {
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(GlyphOf(219)[row], 0xFF) << "code 219 covers its cell";
    EXPECT_EQ(GlyphOf(0)[row], 0) << "code 0 is empty";
    EXPECT_EQ(GlyphOf(' ')[row], 0);
  }
  for (int code : {155, 157, 175, 65, 122, 126, 225, 254}) {
    int lit = 0;
    for (int row = 0; row < 8; ++row) lit += __builtin_popcount(GlyphOf(code)[row]);
    EXPECT_GT(lit, 5) << "code " << code;
  }
  EXPECT_NE(GlyphOf(155), GlyphOf(157));
}

TEST(Background, SetBkColorChangesWhatIsShownButNotTheStoredIndex) {
  HeadlessScreen screen;
  PutPixel(10, 10, 8);
  SetBkColor(DarkGray);
  EXPECT_EQ(GetPixel(0, 0), 0);
  EXPECT_EQ(GetPixel(10, 10), 8);
  const FrameBuffer& shown = CurrentScreen();
  const Rgb background = ShownColour(shown.At(0, 0), shown.Background);
  EXPECT_EQ(background.Red, 0x55);
  EXPECT_EQ(background.Blue, 0x55);
  ClearDevice();
  EXPECT_EQ(GetPixel(10, 10), 0);
  EXPECT_EQ(CurrentScreen().Background, DarkGray) << "clearing keeps the background colour";
}

TEST(Graphics, GraphResultIsResetByReadingIt) {
  HeadlessOptions failing;
  failing.FailGraphics = true;
  HeadlessBackend backend(failing);
  UseBackend(&backend);
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  EXPECT_NE(GraphResult(), GrOk);
  EXPECT_EQ(GraphResult(), GrOk);
  UseBackend(nullptr);
}

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double Value;
    int Expected;
  };
  for (const Case c : {Case{0.5, 0},
                       {1.5, 2},
                       {2.5, 2},
                       {-0.5, 0},
                       {-1.5, -2},
                       {174.5, 174},
                       {639 / 2.0, 320},
                       {639 / 1.2, 532},
                       {479 / 30.0, 16},
                       {2.4999, 2},
                       {2.5001, 3}}) {
    EXPECT_EQ(R(c.Value), c.Expected) << c.Value;
  }
}

TEST(UpperCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpCase('q'), 'Q');
  EXPECT_EQ(UpCase('Q'), 'Q');
  EXPECT_EQ(UpCase('['), '[');
  EXPECT_EQ(UpCase(','), ',');
  EXPECT_EQ(UpCase(0xE1), 0xE1);
  EXPECT_EQ(UpCase(0), 0);
  // The ends of the range and their neighbours.
  EXPECT_EQ(UpCase('a'), 'A');
  EXPECT_EQ(UpCase('z'), 'Z');
  EXPECT_EQ(UpCase('`'), '`');
  EXPECT_EQ(UpCase('{'), '{');
}
