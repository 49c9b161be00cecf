// The digest machines of a room compare: the same game gives the same digest, however it was
// reached, and a change anywhere in what a tick reads and writes (any field of the state, the
// screen, the random generator) gives another.
#include "online/game_digest.h"

#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <string>

#include "services/snapshot.h"
#include "state/game_state_fields.h"
#include "support/headless_run_helper.h"

namespace {

// A state with every field away from its default, so that a change to one is no return to it.
GameState Busy() {
  GameState state;
  state.PlayerCount = 2;
  state.TickDelay = 30;
  state.X = {0, 100, 200, 300};
  state.Y = {0, 50, 60, 70};
  state.Alive = {0, 1, 0, 1};
  state.Colour = {0, 9, 4, 3};
  state.Direction = {0, '8', '4', '2'};
  state.LastKey = 52;
  state.MenuKey = 115;
  state.ResultText = "Vyhral hrac c.1";
  state.GraphDriver = 9;
  state.GraphMode = 2;
  return state;
}

FrameBuffer SmallScreen() {
  FrameBuffer screen;
  screen.Width = 4;
  screen.Height = 2;
  screen.Pixels = {0, 1, 2, 3, 4, 5, 6, 7};
  return screen;
}

template <std::integral T>
void Change(T& value) {
  value = static_cast<T>(value + 1);
}
template <typename T, std::size_t N>
void Change(std::array<T, N>& values) {
  Change(values[MaxPlayers]);  // the last player's, which a game with fewer never touches
}
void Change(std::string& text) {
  text += '!';
}

TEST(GameDigest, EqualGamesGiveEqualDigestsHoweverReached) {
  EXPECT_EQ(DigestOf(Busy(), SmallScreen(), 7), DigestOf(Busy(), SmallScreen(), 7));
  // Two runs of one game, each from a fresh program: the same digest, which a screen version
  // bumped by each run's drawing does not change.
  const std::string keys = TypeText(100, "s") + TypeText(900, " ") + TypeText(2000, "4");
  ScriptRunOptions options;
  options.Seed = 11;
  options.UntilMs = 3000;
  const ScriptRun first = RunScript(keys, options);
  const std::uint32_t random = SaveRandom();
  const ScriptRun second = RunScript(keys, options);
  ASSERT_EQ(SaveRandom(), random);
  EXPECT_EQ(DigestOf(first.Final, first.Screen, random),
            DigestOf(second.Final, second.Screen, random));
  options.Seed = 12;
  const ScriptRun other = RunScript(keys, options);
  EXPECT_NE(DigestOf(other.Final, other.Screen, SaveRandom()),
            DigestOf(first.Final, first.Screen, random))
      << "another seed, another game";
}

TEST(GameDigest, AChangeToAnyOneFieldChangesTheDigest) {
  const std::uint32_t busy = DigestOf(Busy(), SmallScreen(), 7);
  int fields = 0;
  ForEachStateField([&](const char* name, auto member) {
    GameState changed = Busy();
    Change(changed.*member);
    EXPECT_NE(DigestOf(changed, SmallScreen(), 7), busy) << name;
    ++fields;
  });
  EXPECT_EQ(fields, 12);
}

TEST(GameDigest, AChangeToTheScreenOrTheRandomGeneratorChangesTheDigest) {
  const std::uint32_t busy = DigestOf(Busy(), SmallScreen(), 7);
  EXPECT_NE(DigestOf(Busy(), SmallScreen(), 8), busy) << "random generator";
  FrameBuffer pixel = SmallScreen();
  pixel.Pixels[5] = 15;
  EXPECT_NE(DigestOf(Busy(), pixel, 7), busy) << "a pixel";
  FrameBuffer background = SmallScreen();
  background.Background = 8;
  EXPECT_NE(DigestOf(Busy(), background, 7), busy) << "background colour";
  FrameBuffer shape = SmallScreen();
  shape.Width = 2;
  shape.Height = 4;
  EXPECT_NE(DigestOf(Busy(), shape, 7), busy) << "the same pixels in another shape";
}

}  // namespace
