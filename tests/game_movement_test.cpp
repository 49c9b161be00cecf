// One step of a worm: the edge rows and columns kill, any painted pixel kills, the new head is
// painted in every case and the pixel the head left is not touched.
#include <gtest/gtest.h>

#include <vector>

#include "game/movement.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "state/game_state.h"
#include "support/screen_fixture.h"

namespace {

struct Pixel {
  int X, Y, Colour;
};

struct StepCase {
  int Height;  // of a 640-pixel-wide screen
  int X, Y;
  char Heading;
  std::vector<Pixel> Painted;  // before the step
  int NewX, NewY;
  bool Alive;
};

constexpr int WormColour = LightBlue;

const StepCase StepCases[] = {
    {480, 100, 100, '6', {}, 101, 100, true},
    {480, 100, 100, '7', {}, 99, 99, true},
    {480, 100, 100, '2', {}, 100, 101, true},
    {480, 100, 100, '3', {}, 101, 101, true},
    {480, 1, 100, '4', {}, 0, 100, false},  // column 0 is the edge
    {480, 638, 100, '6', {}, 639, 100, false},
    {480, 637, 100, '6', {}, 638, 100, true},
    {480, 100, 1, '9', {}, 101, 0, false},
    {480, 100, 478, '2', {}, 100, 479, false},
    {350, 100, 348, '1', {}, 99, 349, false},  // the edge follows the screen's height
    {350, 100, 347, '2', {}, 100, 348, true},
    {480, 1, 1, '7', {}, 0, 0, false},
    {480, 100, 100, '6', {{101, 100, 4}}, 101, 100, false},           // another trail
    {480, 100, 100, '6', {{101, 100, WormColour}}, 101, 100, false},  // its own colour
    {480, 100, 100, '8', {{100, 99, 15}}, 100, 99, false},
    // Two pixels touching only at a corner let a diagonal step through.
    {480, 100, 100, '9', {{100, 99, 4}, {101, 100, 4}}, 101, 99, true},
    {480, 100, 100, '6', {{100, 100, 4}}, 101, 100, true},  // what lies under the head is not asked
    // A code that is no heading stands still (slots out of the game hold 0).
    {480, 100, 100, '5', {}, 100, 100, true},
    {480, 100, 100, '\0', {}, 100, 100, true},
};

}  // namespace

TEST(MovePlayer, StepsTestsAndPaints) {
  for (const StepCase& c : StepCases) {
    HeadlessScreen screen(640, c.Height);
    State = GameState{};
    const int player = 2;
    State.X[player] = static_cast<std::int16_t>(c.X);
    State.Y[player] = static_cast<std::int16_t>(c.Y);
    State.Direction[player] = c.Heading;
    State.Colour[player] = WormColour;
    State.Alive[player] = 1;
    for (const Pixel& p : c.Painted) PutPixel(p.X, p.Y, p.Colour);

    MovePlayer(player);

    const std::string context =
        "from " + std::to_string(c.X) + "," + std::to_string(c.Y) + " heading " + c.Heading;
    EXPECT_EQ(State.X[player], c.NewX) << context;
    EXPECT_EQ(State.Y[player], c.NewY) << context;
    EXPECT_EQ(State.Alive[player], c.Alive ? 1 : 0) << context;
    // Only the new head changed, in the worm's colour, also when it crashed.
    bool headOnPainted = false;
    for (const Pixel& p : c.Painted) {
      if (p.X == c.NewX && p.Y == c.NewY) {
        headOnPainted = true;
      } else {
        EXPECT_EQ(GetPixel(p.X, p.Y), p.Colour) << context;
      }
    }
    EXPECT_EQ(GetPixel(c.NewX, c.NewY), WormColour) << context;
    const int nonBlack = static_cast<int>(c.Painted.size()) + (headOnPainted ? 0 : 1);
    EXPECT_EQ(CountColour(Black, 0, 0, GetMaxX(), GetMaxY()).Inside, 640 * c.Height - nonBlack)
        << context;
  }
}
