// The menu's fixed rows on 640 x 480, 350, 450 and 452 screens, checked on the pixels: every text
// where the centring rule puts it, in its colour and size, and nothing anywhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "services/active_backend.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "support/headless_run_helper.h"
#include "support/screen_fixture.h"

namespace {

struct MenuText {
  int Size;
  int Colour;
  int X;
  int Y480;  // on 640 x 480
  int Y350;  // on 640 x 350
  int Y450;  // on 640 x 450 and 640 x 452, where R(GetMaxY() / 100) lies just below and above
  int Y452;  // a half, so a divisor one off moves the row
  std::string_view Text;
};

// The rows in drawing order, with their centres worked out for each screen.
const MenuText MenuTexts[] = {
    {2, Yellow, 213, 16, 12, 15, 15, "Kolvar"},
    {3, Red, 355, 19, 14, 18, 18, "ORVAN"},
    {1, LightBlue, 320, 37, 27, 35, 35,
     "Napsal Ctibor Mrkvicka v jazyce Kvetak 2.1     17.3.1996 (11 hod. 40 min.)"},
    {1, White, 160, 65, 63, 64, 65, "Vitejte do programu Kolvar Orvan."},
    {1, White, 320, 75, 73, 74, 75,
     "Nyni se nachazite v hlavnim menu. Zde mate moznost zmenit si nektera nastaveni"},
    {1, White, 320, 85, 83, 84, 85,
     "hry. Hra je urcena maximalne pro 3 hrace a vyuziva jiz me nejnovejsi rutiny."},
    {1, White, 320, 95, 93, 94, 95,
     "Napr. zobrazovani jiz neni (do urcite miry) zavisle na adapteru, ktery vlastni-"},
    {1, White, 320, 105, 103, 104, 105,
     "te, ale doporucoval bych alespon VGA na 640x480. Zde byl totiz program vyvijen."},
    {1, White, 320, 115, 113, 114, 115,
     "Pokud chcete pouzit mensi hraci plochu, lze zmenit rozliseni. V samotne hre se"},
    {1, White, 320, 125, 123, 124, 125,
     "nic strasneho nestane, ale v tomto menu mohou chybet nektere udaje"},
    {1, White, 320, 135, 133, 134, 135,
     "(napr. nadpis). Rozliseni ale muzete zmenit pouze vymenou typu karty."},
    {1, White, 320, 355, 353, 354, 355,
     "Pokud chcete tento program ukoncit, stisknete Q. Pokud chcete zahajit hru,"},
    {1, White, 320, 365, 363, 364, 365,
     "stisknete S. Tuto hru mate moznost kdykoliv prerusit stiskem klavesy Esc."},
    {1, White, 320, 375, 373, 374, 375,
     "Ve hre se pohybujete klavesami, ktere jsou znazorneny nad timto textem."},
    {1, White, 320, 385, 383, 384, 385,
     "Vzdy 8 klaves slouzi ke zmene smeru (nelze se hned obratit o 180 stupnu)"},
    {1, White, 320, 395, 393, 394, 395,
     "a 2 bocni klavesy ke zmene barvy (pro klamani nepritele) - cerna barva neni"},
    {1, White, 320, 405, 403, 404, 405,
     "povolena. Po zacatku hry vam bude pridelena nahodne barva, smer a umisteni,"},
    {1, White, 320, 415, 413, 414, 415,
     "takze se musite rychle zorientovat. Naraz do kraje obrazovky ci do drahy,"},
    {1, White, 320, 425, 423, 424, 425,
     "kterou tam zanechal vas protivnik nebo vy, znamena vas konec. Hodne stesti"},
    {1, White, 320, 435, 433, 434, 435,
     "PS: Kdyz vyhrajete, staci stisknout Enter pro navrat do menu. Klavesy pro"},
    {1, White, 320, 445, 443, 444, 445,
     "zmenu smeru staci vzdy jen 1x stisknout (nemusite je stale drzet)"},
    {1, LightGray, 426, 270, 215, 257, 258, "Ovladaci klavesy pro hrace 1,2 a 3:"},
    {1, LightGreen, 320, 290, 235, 277, 278, "7 8 9"},
    {1, LightGreen, 320, 300, 245, 287, 288, "4   6"},
    {1, LightGreen, 320, 310, 255, 297, 298, "1 2 3"},
    {1, LightGreen, 426, 290, 235, 277, 278, "Q W E"},
    {1, LightGreen, 426, 300, 245, 287, 288, "A   D"},
    {1, LightGreen, 426, 310, 255, 297, 298, "Z X C"},
    {1, LightGreen, 532, 290, 235, 277, 278, "U I O"},
    {1, LightGreen, 532, 300, 245, 287, 288, "J   L"},
    {1, LightGreen, 532, 310, 255, 297, 298,
     "N M ,"},  // 639 / 1.2 is 532.5 and rounds to the even 532
    {1, Brown, 320, 325, 270, 312, 313, "+ -"},
    {1, Brown, 426, 325, 270, 312, 313, "T R"},
    {1, Brown, 532, 325, 270, 312, 313, "[ P"},
    {2, Blue, 80, 270, 215, 257, 258, "Menu:"},
    {1, Cyan, 71, 298, 236, 284, 285, "Pocet hracu"},
    {1, Cyan, 75, 310, 244, 294, 296, "Rychlost hry"},
    {1, LightGray, 213, 298, 236, 284, 285, "+,-"},
    {1, LightGray, 213, 310, 244, 294, 296, "*,/"},
    {1, LightGreen, 75, 180, 178, 179, 180, "Rychlosti hry:"},
};

struct Box {
  int Left, Top, Right, Bottom;
  bool Contains(int x, int y) const { return x >= Left && x <= Right && y >= Top && y <= Bottom; }
};

// What a string of L characters at size n centred on (x, y) covers.
Box CentredBox(int size, int length, int x, int y) {
  return {x - 4 * size * length + 1, y - 4 * size, x + 4 * size * length, y + 4 * size - 1};
}

struct Layout {
  int Height;
  int MenuText::*Y;
  std::vector<Box> Drawn;  // what the settings draw: the chart's five rows, then the two values
};

const Layout Screen480{480,
                       &MenuText::Y480,
                       {{15, 186, 639, 193},
                        {25, 196, 639, 203},
                        {25, 206, 639, 213},
                        {25, 216, 639, 223},
                        {25, 226, 172, 233},
                        {157, 294, 164, 301},
                        {157, 306, 164, 313}}};
const Layout Screen350{350,
                       &MenuText::Y350,
                       {{15, 184, 639, 191},
                        {25, 194, 639, 201},
                        {25, 204, 639, 211},
                        {25, 214, 639, 221},
                        {25, 224, 172, 231},
                        {157, 232, 164, 239},
                        {157, 240, 164, 247}}};

const Layout Screen450{450,
                       &MenuText::Y450,
                       {{15, 185, 639, 192},
                        {25, 195, 639, 202},
                        {25, 205, 639, 212},
                        {25, 215, 639, 222},
                        {25, 225, 172, 232},
                        {157, 280, 164, 287},
                        {157, 290, 164, 297}}};
const Layout Screen452{452,
                       &MenuText::Y452,
                       {{15, 186, 639, 193},
                        {25, 196, 639, 203},
                        {25, 206, 639, 213},
                        {25, 216, 639, 223},
                        {25, 226, 172, 233},
                        {157, 281, 164, 288},
                        {157, 292, 164, 299}}};

Box BoxOf(const MenuText& text, const Layout& layout) {
  return CentredBox(text.Size, static_cast<int>(text.Text.size()), text.X, text.*layout.Y);
}

// Every box the menu draws in, the fixed rows' and the settings', except row `except`.
std::vector<Box> BoxesBut(const Layout& layout, const MenuText* except) {
  std::vector<Box> boxes = layout.Drawn;
  for (const MenuText& text : MenuTexts) {
    if (&text != except) boxes.push_back(BoxOf(text, layout));
  }
  return boxes;
}

bool InAny(const std::vector<Box>& boxes, int x, int y) {
  for (const Box& box : boxes) {
    if (box.Contains(x, y)) return true;
  }
  return false;
}

// A fresh screen with nothing but this text on it.
FrameBuffer TextAlone(const MenuText& text, const Layout& layout) {
  HeadlessScreen screen(640, layout.Height);
  SetTextJustify(CenterText, CenterText);
  SetTextStyle(DefaultFont, HorizDir, text.Size);
  SetColor(text.Colour);
  OutTextXY(text.X, text.*layout.Y, text.Text);
  return CurrentScreen();
}

FrameBuffer FirstMenu(int height) {
  ScriptRunOptions options;
  options.Height = height;
  const ScriptRun run = RunScript("", options);
  EXPECT_EQ(run.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(run.Screen.Background, DarkGray) << "the menu's background is dark grey";
  return run.Screen;
}

const Layout& LayoutOf(int height) {
  for (const Layout* layout : {&Screen480, &Screen350, &Screen450, &Screen452}) {
    if (layout->Height == height) return *layout;
  }
  throw std::invalid_argument("no layout for height " + std::to_string(height));
}

}  // namespace

class MenuLayout : public ::testing::TestWithParam<int> {};

// Inside its box, where no other text or setting can reach, each row must show exactly its own
// glyph pixels in its colour over the background; a row lying wholly below the screen shows
// nothing, and one cut by the bottom edge shows what falls on the screen.
TEST_P(MenuLayout, EveryRowShowsWhereItsCentreIs) {
  const Layout& layout = LayoutOf(GetParam());
  const FrameBuffer menu = FirstMenu(layout.Height);
  for (const MenuText& text : MenuTexts) {
    const FrameBuffer alone = TextAlone(text, layout);
    const Box box = BoxOf(text, layout);
    const std::vector<Box> others = BoxesBut(layout, &text);
    int wrong = 0, lit = 0, litAlone = 0;
    for (int y = std::max(box.Top, 0); y <= std::min(box.Bottom, layout.Height - 1); ++y) {
      for (int x = std::max(box.Left, 0); x <= std::min(box.Right, 639); ++x) {
        litAlone += alone.At(x, y) != 0;
        if (InAny(others, x, y)) continue;
        wrong += menu.At(x, y) != alone.At(x, y);
        lit += menu.At(x, y) == text.Colour;
      }
    }
    EXPECT_EQ(wrong, 0) << text.Text << " at y " << text.*layout.Y;
    EXPECT_EQ(lit > 0, litAlone > 0) << text.Text << " at y " << text.*layout.Y;
  }
}

TEST_P(MenuLayout, NothingIsDrawnOutsideTheRowsAndTheSettings) {
  const Layout& layout = LayoutOf(GetParam());
  const FrameBuffer menu = FirstMenu(layout.Height);
  const std::vector<Box> boxes = BoxesBut(layout, nullptr);
  int stray = 0;
  for (int y = 0; y < layout.Height; ++y) {
    for (int x = 0; x < 640; ++x) stray += menu.At(x, y) != 0 && !InAny(boxes, x, y);
  }
  EXPECT_EQ(stray, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout, ::testing::Values(480, 350, 450, 452),
                         ::testing::PrintToStringParamName());

// Rows 13 to 21 lie wholly below a 350-line screen; of row 12 only the top pixel row shows.
TEST(ShortMenuScreen, HelpTextBelowTheLegendShowsOnlyOnTheLastLine) {
  const FrameBuffer menu = FirstMenu(350);
  int lastLine = 0, above = 0;
  for (int y = 137; y <= 349; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (menu.At(x, y) == 15) ++(y == 349 ? lastLine : above);
    }
  }
  EXPECT_EQ(above, 0);
  EXPECT_GT(lastLine, 0) << "the top of \"Pokud chcete tento program ukoncit...\"";
}

// On 640 x 350 the chart's rows at y 208 and 218 run through "Menu:", and the one at 218
// through the legend's heading; the chart, drawn later, lies on top.
TEST(ShortMenuScreen, ChartCrossesMenuAndTheLegendHeading) {
  const FrameBuffer menu = FirstMenu(350);
  for (const char* crossed : {"Menu:", "Ovladaci klavesy pro hrace 1,2 a 3:"}) {
    const MenuText* text = nullptr;
    for (const MenuText& row : MenuTexts) {
      if (row.Text == crossed) text = &row;
    }
    ASSERT_NE(text, nullptr);
    const FrameBuffer alone = TextAlone(*text, Screen350);
    const Box box = BoxOf(*text, Screen350);
    int own = 0, underChart = 0;
    for (int y = box.Top; y <= box.Bottom; ++y) {
      for (int x = box.Left; x <= box.Right; ++x) {
        if (alone.At(x, y) == 0) continue;
        own += menu.At(x, y) == text->Colour;
        underChart += menu.At(x, y) == 12 || menu.At(x, y) == 9;
      }
    }
    EXPECT_GT(own, 0) << crossed;
    EXPECT_GT(underChart, 0) << crossed << ": the chart is drawn over it";
  }
}

// The screen is drawn anew on every entry: after a game it is the first menu again, with the
// settings chosen before the game.
TEST(MenuScreen, AfterAGameTheMenuIsDrawnOnACleanScreen) {
  const std::string settings = "0 43\n1 47\n";  // "+" and "/"
  const ScriptRun before = RunScript(settings);
  // "s", any key on the colours screen, then Esc after a few ticks, far from any edge.
  const ScriptRun after = RunScript(settings + "2 115\n3 32\n300 27\n");
  ASSERT_EQ(after.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(after.Final.LastKey, 27);
  EXPECT_EQ(after.Final.PlayerCount, 2);
  EXPECT_EQ(after.Final.TickDelay, 31);
  EXPECT_EQ(after.Screen.Background, DarkGray);
  EXPECT_TRUE(after.Screen.Pixels == before.Screen.Pixels);
}
