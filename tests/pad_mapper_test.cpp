// Pads as tables: what each poll types, written from the layout of a numeric keypad and the
// players' key blocks (player 1: keypad digits; player 2: Q W E / A D / Z X C).
#include "input/pad_mapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "input/pad_players.h"
#include "input/program_phase.h"

namespace {

// Angles run counter-clockwise from the right, and a length of 1 is a full push: StickAt(90) gives
// about (0, -1), which is up.
PadState StickAt(double degrees, double length = 1.0) {
  PadState pad;
  const double radians = degrees * std::numbers::pi / 180.0;
  pad.StickX = static_cast<float>(length * std::cos(radians));
  pad.StickY = static_cast<float>(-length * std::sin(radians));  // y grows downwards
  return pad;
}

PadState Holding(std::initializer_list<PadButton> buttons) {
  PadState pad;
  for (PadButton button : buttons) pad.Pressed[button] = true;
  return pad;
}

// What a run of polls typed, as characters.
struct Polls {
  // One Polls stands for one pad over time. The mapper remembers what was held, so a heading or
  // button still held types nothing more. Reuse the object to test holding; make a new one to test
  // a fresh press.
  explicit Polls(int player) : Mapper(player) {}
  std::string Poll(const PadState& pad, ProgramPhase phase = ProgramPhase::Play) {
    std::string typed;
    for (const PcKey& key : Mapper.Poll(pad, phase, EscapeLatched)) {
      typed += static_cast<char>(key.Char);
    }
    return typed;
  }
  PadMapper Mapper;
  // Poll both obeys and changes this: an Esc typed in play sets it, and a poll in the menu clears
  // it.
  bool EscapeLatched = false;
};

TEST(PadMapper, AStickSweptRoundTheCircleTypesTheEightHeadingsInOrder) {
  struct Case {
    int Player;
    std::string Expected;  // counter-clockwise from the right, and the right again
  };
  for (const Case& c : {Case{1, "698741236"}, Case{2, "dewqazxcd"}, Case{3, "loiujnm,l"}}) {
    Polls polls(c.Player);
    std::string typed;
    // These 361 polls type only nine keys, since a key is typed on entering a sector and not while
    // staying in it. 360 is included so that the first heading comes round again.
    for (double degrees = 0; degrees <= 360; degrees += 1) typed += polls.Poll(StickAt(degrees));
    EXPECT_EQ(typed, c.Expected) << "player " << c.Player;
  }
}

TEST(PadMapper, AStickJitteringOnASectorEdgeTypesOneKey) {
  Polls polls(1);
  std::string typed;
  // 22.5 degrees is halfway between the headings of 6 and 9. The stick alternates between 25.5 and
  // 19.5, so the heading taken first has to hold 3 degrees past the edge, or the two keys would
  // keep alternating.
  for (int i = 0; i < 50; ++i) typed += polls.Poll(StickAt(22.5 + (i % 2 == 0 ? 3.0 : -3.0)));
  EXPECT_EQ(typed.size(), 1u) << typed;
}

TEST(PadMapper, TheDeadRingAndReturnsToTheMiddleTypeNothing) {
  Polls polls(1);
  std::string typed;
  // A push of 0.2 lies inside the dead ring at each angle tried. Further down, 0.9 still counts as
  // the same push, and the stick has to pass the middle before 8 is typed again.
  for (double degrees = 0; degrees < 360; degrees += 7) typed += polls.Poll(StickAt(degrees, 0.2));
  EXPECT_EQ(typed, "");
  EXPECT_EQ(polls.Poll(StickAt(90)), "8");
  EXPECT_EQ(polls.Poll(StickAt(90, 0.9)), "") << "held";
  EXPECT_EQ(polls.Poll(PadState{}), "") << "back to the middle";
  EXPECT_EQ(polls.Poll(StickAt(90)), "8") << "pushed again";
}

TEST(PadMapper, DpadArrowsAndTheirDiagonals) {
  struct Case {
    const char* What;
    std::vector<PadState> Polls;
    std::string Expected;
  };
  // The mapper does not wait for a second arrow: down is typed at once as 2, and 3 follows when
  // right joins it. Both arrows in one poll type only the diagonal.
  const std::vector<Case> cases = {
      {"up", {Holding({PadUp})}, "8"},
      {"diagonal in one poll", {Holding({PadUp, PadLeft})}, "7"},
      {"diagonal one poll apart", {Holding({PadDown}), Holding({PadDown, PadRight})}, "23"},
      {"held", {Holding({PadLeft}), Holding({PadLeft}), Holding({PadLeft})}, "4"},
      {"released", {Holding({PadRight}), PadState{}, PadState{}}, "6"},
      {"opposite arrows cancel", {Holding({PadUp, PadDown})}, ""},
      {"the d-pad over the stick",
       {[] {
         // The stick alone would type 6. The expected 8 shows that the d-pad replaces it rather
         // than joining with it into a 9.
         PadState pad = StickAt(0);
         pad.Pressed[PadUp] = true;
         return pad;
       }()},
       "8"},
  };
  for (const Case& c : cases) {
    Polls polls(1);
    std::string typed;
    for (const PadState& pad : c.Polls) typed += polls.Poll(pad);
    EXPECT_EQ(typed, c.Expected) << c.What;
  }
}

TEST(PadMapper, ButtonsTypeTheKeysOfTheScreenTheProgramIsOn) {
  struct Case {
    ProgramPhase Phase;
    PadButton Button;
    std::string Expected;
  };
  const Case cases[] = {
      {ProgramPhase::Play, PadRightShoulder, "t"},  // player 2's colour up
      {ProgramPhase::Play, PadLeftShoulder, "r"},
      {ProgramPhase::Play, PadStart, "\x1b"},
      {ProgramPhase::Play, PadB, "\x1b"},
      {ProgramPhase::Play, PadA, ""},
      {ProgramPhase::Play, PadBack, ""},
      {ProgramPhase::Menu, PadRight, "+"},
      {ProgramPhase::Menu, PadLeft, "-"},
      {ProgramPhase::Menu, PadUp, "*"},
      {ProgramPhase::Menu, PadDown, "/"},
      {ProgramPhase::Menu, PadStart, "s"},
      {ProgramPhase::Menu, PadA, "s"},
      {ProgramPhase::Menu, PadBack, "q"},
      {ProgramPhase::Menu, PadB, "\r"},  // ignored there; it goes on from a result
      {ProgramPhase::Menu, PadRightShoulder, ""},
      {ProgramPhase::ColourScreen, PadA, "\r"},
      {ProgramPhase::ColourScreen, PadStart, "\r"},
      {ProgramPhase::ColourScreen, PadUp, ""},
      {ProgramPhase::Result, PadA, "\r"},
      {ProgramPhase::Result, PadB, "\r"},
      {ProgramPhase::Result, PadBack, ""},
  };
  for (const Case& c : cases) {
    Polls polls(2);
    EXPECT_EQ(polls.Poll(Holding({c.Button}), c.Phase), c.Expected)
        << "button " << c.Button << " in phase " << static_cast<int>(c.Phase);
  }
  Polls both(1);
  EXPECT_EQ(both.Poll(Holding({PadA, PadStart}), ProgramPhase::Menu), "s")
      << "one start, or the second would pass the colour screen";
  // Letting go in between makes the next press a new one; buttons held on into the result would
  // type nothing.
  EXPECT_EQ(both.Poll(PadState{}, ProgramPhase::Result), "");
  EXPECT_EQ(both.Poll(Holding({PadA, PadStart}), ProgramPhase::Result), "\r");
}

// Direction means the stick here: the arrows of the d-pad do type in the menu, as + - * and /.
TEST(PadMapper, NoDirectionEverTypesAKeyOutsidePlay) {
  for (ProgramPhase phase :
       {ProgramPhase::Menu, ProgramPhase::ColourScreen, ProgramPhase::Result}) {
    Polls polls(2);
    std::string typed;
    for (double degrees = 0; degrees < 720; degrees += 3)
      typed += polls.Poll(StickAt(degrees), phase);
    EXPECT_EQ(typed, "") << "phase " << static_cast<int>(phase);
  }
}

TEST(PadMapper, AButtonHeldFromOneScreenToTheNextTypesNothingThere) {
  Polls polls(1);
  EXPECT_EQ(polls.Poll(Holding({PadA}), ProgramPhase::ColourScreen), "\r");
  EXPECT_EQ(polls.Poll(Holding({PadA}), ProgramPhase::Play), "");
  EXPECT_EQ(polls.Poll(Holding({PadB}), ProgramPhase::Play), "\x1b");
  // A new press of B would type a carriage return in the menu, so the empty result comes from
  // holding it. The latch set by Esc is not the reason, because this same menu poll ends it.
  EXPECT_EQ(polls.Poll(Holding({PadB}), ProgramPhase::Menu), "") << "B still held";
}

TEST(PadMapper, AfterEscNoPadTypesUntilTheProgramWaitsAgain) {
  Polls one(1);
  Polls two(2);
  EXPECT_EQ(one.Poll(Holding({PadStart})), "\x1b");
  two.EscapeLatched = one.EscapeLatched;  // the latch is the run's, shared by its pads
  EXPECT_EQ(two.Poll(StickAt(135)), "") << "player 2's up-left is Q, which quits the menu";
  EXPECT_EQ(two.Poll(Holding({PadRightShoulder})), "");
  EXPECT_EQ(one.Poll(StickAt(90)), "");
  // The stick returns to the middle in the same poll that clears the latch, so the push to 180
  // degrees below is a new one.
  EXPECT_EQ(one.Poll(PadState{}, ProgramPhase::Menu), "");
  EXPECT_FALSE(one.EscapeLatched) << "the wait ends the silence";
  EXPECT_EQ(one.Poll(StickAt(180)), "4");
}

TEST(PadMapper, AKeyboardEscInPlaySilencesThePadsToo) {
  struct Case {
    const char* What;
    PcKey Typed;
    ProgramPhase Phase;
    bool Latched;
  };
  const Case cases[] = {
      {"Esc in play", PcKey::Character(27), ProgramPhase::Play, true},
      {"Esc in the menu", PcKey::Character(27), ProgramPhase::Menu, false},
      {"Esc on the colour screen", PcKey::Character(27), ProgramPhase::ColourScreen, false},
      {"Esc on a result", PcKey::Character(27), ProgramPhase::Result, false},
      {"a steering key in play", PcKey::Character('q'), ProgramPhase::Play, false},
      {"a key without a character, scan 27", PcKey::WithScan(27), ProgramPhase::Play, false},
  };
  for (const Case& c : cases) {
    Polls polls(2);
    // Esc is known by its character, so scan code 27 is another key and does not latch. The poll
    // below is in play, where player 2's up-left types q unless the latch holds it back.
    LatchOnKeyboardEscape(c.Typed, c.Phase, polls.EscapeLatched);
    EXPECT_EQ(polls.EscapeLatched, c.Latched) << c.What;
    EXPECT_EQ(polls.Poll(StickAt(135)), c.Latched ? "" : "q") << c.What;
  }
}

TEST(ProgramPhase, TheScreenAWaitIsOnFollowsFromTheState) {
  struct Case {
    const char* What;
    std::uint8_t LastKey, MenuKey;
    int Players;
    PerPlayer<std::uint8_t> Alive;
    ProgramPhase Expected;
  };
  // Alive is indexed by player, from 1. In these rows a MenuKey other than s or S means the menu,
  // and so does an Esc in LastKey, even with players alive. Otherwise all players alive means the
  // colour screen, and one or more out means a result.
  const Case cases[] = {
      {"first menu", 0, 0, 1, {0, 0, 0, 0}, ProgramPhase::Menu},
      {"menu after + and *", 0, '*', 2, {0, 0, 0, 0}, ProgramPhase::Menu},
      {"colour screen", 0, 'S', 2, {0, 1, 1, 0}, ProgramPhase::ColourScreen},
      {"colour screen after s", 0, 's', 1, {0, 1, 0, 0}, ProgramPhase::ColourScreen},
      {"result, no key in play", 0, 'S', 2, {0, 0, 1, 0}, ProgramPhase::Result},
      {"result after keys", 'w', 'S', 3, {0, 0, 0, 1}, ProgramPhase::Result},
      {"single player out", '8', 'S', 1, {0, 0, 0, 0}, ProgramPhase::Result},
      {"menu after a result", 27, 'S', 2, {0, 1, 0, 0}, ProgramPhase::Menu},
      {"menu after Esc", 27, 'S', 3, {0, 1, 1, 1}, ProgramPhase::Menu},
  };
  for (const Case& c : cases) {
    GameState state;
    state.LastKey = c.LastKey;
    state.MenuKey = c.MenuKey;
    state.PlayerCount = static_cast<std::uint8_t>(c.Players);
    state.Alive = c.Alive;
    EXPECT_EQ(WaitingPhase(state), c.Expected) << c.What;
  }
}

TEST(PadPlayers, PadsTakePlayersInOrderAndKeepThemAcrossReconnections) {
  PadPlayers players(3);
  EXPECT_EQ(players.Connect("a"), 1);
  EXPECT_EQ(players.Connect("b"), 2);
  EXPECT_EQ(players.Connect("c"), 3);
  EXPECT_EQ(players.Connect("d"), std::nullopt) << "three players at most";
  players.Disconnect("b");
  EXPECT_EQ(players.Connect("b"), 2) << "back to its player";
  // A pad that has gone loses its player once another pad takes it: e gets 1, and a finds all
  // three taken when it comes back.
  players.Disconnect("a");
  EXPECT_EQ(players.Connect("e"), 1) << "a new pad takes a player whose pad has gone";
  EXPECT_EQ(players.Connect("a"), std::nullopt);
}

}  // namespace
