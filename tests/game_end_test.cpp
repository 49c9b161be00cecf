// The end test after every tick and the result under it: which text, in which colour, where,
// and the wait that swallows every key but Enter.
#include "game/game_end.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "services/active_backend.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "services/keyboard.h"
#include "state/game_state.h"
#include "support/screen_fixture.h"

namespace {

constexpr std::uint8_t Enter = 13;

// A fresh 640 x 480 screen with nothing but this text centred on (320, 240). Replaces the
// screen being drawn on: call it before setting up the one under test, or after reading it.
std::vector<std::uint8_t> CentredTextAlone(const std::string& text, int colour) {
  HeadlessScreen screen;
  SetTextJustify(CenterText, CenterText);
  SetColor(colour);
  OutTextXY(320, 240, text);
  return CurrentScreen().Pixels;
}

void StartAt(int playerCount, std::array<int, 3> alive) {
  State = GameState{};
  State.PlayerCount = static_cast<std::uint8_t>(playerCount);
  for (int i = 1; i <= MaxPlayers; ++i) State.Alive[i] = static_cast<std::uint8_t>(alive[i - 1]);
  SetTextJustify(CenterText, CenterText);
}

struct EndCase {
  int PlayerCount;
  std::array<int, 3> Alive;
  std::string Shown;  // empty: the game goes on
  int Colour;
};

const EndCase EndCases[] = {
    {1, {1, 0, 0}, "", 0},
    {1, {0, 0, 0}, "Prohral jsi", LightRed},
    {2, {1, 1, 0}, "", 0},
    {2, {1, 0, 0}, "Vyhral hrac c.1", Yellow},
    {2, {0, 1, 0}, "Vyhral hrac c.2", Yellow},
    {2, {0, 0, 0}, "Nevyhral nikdo", LightRed},
    {3, {1, 1, 1}, "", 0},
    {3, {1, 1, 0}, "", 0},
    {3, {1, 0, 1}, "", 0},
    {3, {0, 1, 1}, "", 0},
    {3, {1, 0, 0}, "Vyhral hrac c.1", Yellow},
    {3, {0, 1, 0}, "Vyhral hrac c.2", Yellow},
    {3, {0, 0, 1}, "Vyhral hrac c.3", Yellow},
    {3, {0, 0, 0}, "Nevyhral nikdo", LightRed},
};

}  // namespace

TEST(CheckGameEnd, ShowsTheResultOnceTheGameIsOver) {
  for (const EndCase& c : EndCases) {
    const auto expected = CentredTextAlone(c.Shown, c.Colour);
    HeadlessScreen screen;
    StartAt(c.PlayerCount, c.Alive);
    TypeKey(PcKey::Character(Enter));
    CheckGameEnd();
    const std::string context = std::to_string(c.PlayerCount) + " players, alive " +
                                std::to_string(c.Alive[0]) + std::to_string(c.Alive[1]) +
                                std::to_string(c.Alive[2]);
    EXPECT_EQ(State.ResultText, c.Shown) << context;
    EXPECT_TRUE(CurrentScreen().Pixels == expected) << context;
    EXPECT_EQ(State.LastKey, c.Shown.empty() ? 0 : 27) << context;
    EXPECT_EQ(KeyPressed(), c.Shown.empty()) << context << ": Enter is read only under a result";
    for (int i = 1; i <= MaxPlayers; ++i) EXPECT_EQ(State.Alive[i], c.Alive[i - 1]) << context;
  }
}

TEST(ShowResult, SwallowsEveryKeyButEnterAndLeavesTheKeysAfterIt) {
  HeadlessScreen screen;
  StartAt(2, {1, 0, 0});
  State.ResultText = "hrac c.1";
  State.LastKey = '8';
  for (std::uint8_t key : {std::uint8_t{27}, std::uint8_t{'x'}, std::uint8_t{' '}}) {
    TypeKey(PcKey::Character(key));
  }
  TypeKey(PcKey::WithScan(77));  // an arrow: character 0, then 77
  TypeKey(PcKey::Character(Enter));
  TypeKey(PcKey::Character('y'));
  ShowResult();
  EXPECT_EQ(State.LastKey, 27);
  EXPECT_EQ(State.ResultText, "Vyhral hrac c.1");
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'y');
}

TEST(ShowResult, WaitsWithTheMessageShownUntilEnter) {
  HeadlessScreen screen;
  StartAt(1, {0, 0, 0});
  State.ResultText = "Prohral jsi";
  SetColor(LightRed);
  TypeKey(PcKey::Character(27));
  // No Enter comes: the headless run stops inside the wait, with the message on the screen.
  EXPECT_THROW(ShowResult(), HeadlessStop);
  EXPECT_NE(State.LastKey, 27);
  EXPECT_FALSE(KeyPressed()) << "Esc was read and dropped";
  const auto shown = CurrentScreen().Pixels;
  EXPECT_TRUE(shown == CentredTextAlone("Prohral jsi", 12));
}

TEST(ShowResult, IsCentredOnTheMiddleOfAnyScreen) {
  struct Size {
    int Width, Height;
    int X, Y;
  };
  // 639 / 2 and 349 / 2 end in a half, which goes to the even neighbour.
  for (const Size s : {Size{640, 480, 320, 240}, {640, 350, 320, 174}, {320, 200, 160, 100}}) {
    HeadlessScreen screen(s.Width, s.Height);
    StartAt(1, {0, 0, 0});
    SetColor(LightRed);
    State.ResultText = "Prohral jsi";
    TypeKey(PcKey::Character(Enter));
    ShowResult();
    // 11 characters of the 8 x 8 font centred on (X, Y).
    const PixelCount count = CountColour(LightRed, s.X - 43, s.Y - 4, s.X + 44, s.Y + 3);
    EXPECT_GT(count.Inside, 60) << s.Width << "x" << s.Height;
    EXPECT_EQ(count.Outside, 0) << s.Width << "x" << s.Height;
  }
}

TEST(ShowResult, CutsTheTextToTwentyCharacters) {
  HeadlessScreen screen;
  StartAt(3, {0, 0, 1});
  State.ResultText = "hrac c.3 a hrac c.1";
  TypeKey(PcKey::Character(Enter));
  ShowResult();
  EXPECT_EQ(State.ResultText, "Vyhral hrac c.3 a hr");
}
