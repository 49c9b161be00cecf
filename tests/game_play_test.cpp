// Whole games on the headless backend: scripted keys at chosen ticks, checked on the playing
// field pixel by pixel and on the state. The worms start where the seed puts them; every plan is
// made from the starting state read back, so only the seeds' layouts are taken for granted.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/direction.h"
#include "services/active_backend.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "support/headless_run_helper.h"
#include "support/screen_fixture.h"

namespace {

// The colours screen's key comes at GameStartMs; a tick lasts TickMs on the virtual clock, so
// a key typed at TickStartMs(n) is read in tick n.
constexpr std::int64_t GameStartMs = 1000;
constexpr int TickMs = 30;
std::int64_t TickStartMs(int tick) {
  return GameStartMs + std::int64_t{tick - 1} * TickMs;
}

std::string Menu(int players) {
  return TypeText(0, std::string(players - 1, '+') + "s");
}

struct Point {
  int X, Y;
  auto operator<=>(const Point&) const = default;
};

// From its tick on: a new heading and/or a new colour (0: unchanged).
struct Change {
  int Tick;
  char Heading = 0;
  int Colour = 0;
};

// What a worm should leave: it moves in ticks 1..Ticks (its crash tick, or the last tick run).
struct Worm {
  Point Start;
  char Heading;
  int Colour;
  std::vector<Change> Changes;
  int Ticks;
};

Worm WormOf(const GameState& start, int player, int ticks) {
  return {
      {start.X[player], start.Y[player]}, start.Direction[player], start.Colour[player], {}, ticks};
}

std::vector<Point> TrailOf(const Worm& worm) {
  std::vector<Point> trail;
  Point head = worm.Start;
  char heading = worm.Heading;
  for (int tick = 1; tick <= worm.Ticks; ++tick) {
    for (const Change& c : worm.Changes) {
      if (c.Tick == tick && c.Heading != 0) heading = c.Heading;
    }
    const Step step = StepOf(heading);
    head = {head.X + step.Dx, head.Y + step.Dy};
    trail.push_back(head);
  }
  return trail;
}

int ColourIn(const Worm& worm, int tick) {
  int colour = worm.Colour;
  for (const Change& c : worm.Changes) {
    if (c.Tick <= tick && c.Colour != 0) colour = c.Colour;
  }
  return colour;
}

struct Message {
  std::string Text;
  int Colour;
};

// The field as it should look: the worms painted tick by tick in player order, the result over
// them; nothing else, the starting points included.
std::vector<std::uint8_t> ExpectedField(const std::vector<Worm>& worms,
                                        const std::optional<Message>& result = std::nullopt) {
  HeadlessScreen screen;
  std::vector<std::vector<Point>> trails;
  int ticks = 0;
  for (const Worm& w : worms) {
    trails.push_back(TrailOf(w));
    ticks = std::max(ticks, w.Ticks);
  }
  for (int tick = 1; tick <= ticks; ++tick) {
    for (std::size_t i = 0; i < worms.size(); ++i) {
      if (tick > worms[i].Ticks) continue;
      const Point p = trails[i][tick - 1];
      PutPixel(p.X, p.Y, ColourIn(worms[i], tick));
    }
  }
  if (result) {
    SetTextJustify(CenterText, CenterText);
    SetColor(result->Colour);
    OutTextXY(320, 240, result->Text);
  }
  return CurrentScreen().Pixels;
}

void ExpectField(const FrameBuffer& shown, const std::vector<std::uint8_t>& expected) {
  ASSERT_EQ(shown.Pixels.size(), expected.size());
  int differing = 0;
  std::string first;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (shown.Pixels[i] == expected[i]) continue;
    if (differing++ == 0) {
      first = "first at " + std::to_string(i % shown.Width) + "," +
              std::to_string(i / shown.Width) + ": " + std::to_string(shown.Pixels[i]) +
              " instead of " + std::to_string(expected[i]);
    }
  }
  EXPECT_EQ(differing, 0) << first;
}

void ExpectHeads(const GameState& final, const std::vector<Worm>& worms) {
  for (std::size_t i = 0; i < worms.size(); ++i) {
    const Point head = TrailOf(worms[i]).back();
    EXPECT_EQ(final.X[i + 1], head.X) << "player " << i + 1;
    EXPECT_EQ(final.Y[i + 1], head.Y) << "player " << i + 1;
  }
}

// The players' heading keys, as the menu's legend shows them.
char KeyOf(int player, char heading) {
  struct Row {
    char Heading;
    std::array<char, 3> Keys;
  };
  constexpr Row Rows[] = {{'7', {'7', 'q', 'u'}}, {'8', {'8', 'w', 'i'}}, {'9', {'9', 'e', 'o'}},
                          {'4', {'4', 'a', 'j'}}, {'6', {'6', 'd', 'l'}}, {'1', {'1', 'z', 'n'}},
                          {'2', {'2', 'x', 'm'}}, {'3', {'3', 'c', ','}}};
  for (const Row& row : Rows) {
    if (row.Heading == heading) return row.Keys[player - 1];
  }
  ADD_FAILURE() << "no heading " << heading;
  return 0;
}

char Clockwise(char heading) {
  const Step s = StepOf(heading);  // a quarter turn with y growing downwards: (x, y) -> (-y, x)
  return static_cast<char>('5' - s.Dy - 3 * s.Dx);
}

// Three quarter turns clockwise at ticks t1 < t2 < t3 run the worm back across its own trail,
// where it crashes in tick LoopCrashTick. The trail must reach back far enough: t3 - t2 <= t1 - 2.
std::vector<Change> Loop(char heading, int t1, int t2, int t3) {
  const char right = Clockwise(heading), back = Clockwise(right);
  return {{t1, right}, {t2, back}, {t3, Clockwise(back)}};
}
constexpr int LoopCrashTick(int t1, int t2, int t3) {
  return t3 + (t2 - t1) - 1;
}

// One key a tick: the script of the game's keys, each at the start of its tick.
class Keys {
 public:
  void Add(int tick, std::uint8_t key) {
    EXPECT_TRUE(ByTick.emplace(tick, key).second) << "two keys for tick " << tick;
  }
  void Steer(int player, const std::vector<Change>& changes) {
    for (const Change& c : changes) Add(c.Tick, KeyOf(player, c.Heading));
  }
  std::string Script(int players, const std::string& coloursKey = "32") const {
    std::string script = Menu(players) + std::to_string(GameStartMs) + " " + coloursKey + "\n";
    for (const auto& [tick, key] : ByTick) script += TypeText(TickStartMs(tick), {char(key)});
    return script;
  }

 private:
  std::map<int, std::uint8_t> ByTick;
};

ScriptRun Play(const std::string& script, std::uint32_t seed,
               std::optional<std::int64_t> untilMs = std::nullopt) {
  ScriptRunOptions options;
  options.Seed = seed;
  options.UntilMs = untilMs;
  return RunScript(script, options);
}

// The state on the colours screen, before the first tick.
GameState StartOf(int players, std::uint32_t seed) {
  return Play(Menu(players), seed).Final;
}

// True when the worms start so far apart that the first `ticks` ticks cannot bring them
// together.
bool Apart(const GameState& s, int ticks) {
  for (int i = 1; i <= s.PlayerCount; ++i) {
    for (int j = i + 1; j <= s.PlayerCount; ++j) {
      if (std::max(std::abs(s.X[i] - s.X[j]), std::abs(s.Y[i] - s.Y[j])) <= 2 * ticks + 2) {
        return false;
      }
    }
  }
  return true;
}

std::uint32_t FirstSeed(int players, const std::function<bool(const GameState&)>& fits) {
  for (std::uint32_t seed = 1; seed < 100; ++seed) {
    if (fits(StartOf(players, seed))) return seed;
  }
  ADD_FAILURE() << "no seed fits";
  return 1;
}

std::uint32_t SeedWithWormsApart(int players, int ticks) {
  return FirstSeed(players, [ticks](const GameState& s) { return Apart(s, ticks); });
}

}  // namespace

TEST(Game, TwoWormsCrashingInOneTickLeaveNobody) {
  const std::uint32_t seed = SeedWithWormsApart(2, 12);
  const GameState start = StartOf(2, seed);
  static_assert(LoopCrashTick(10, 11, 12) == 12);
  static_assert(LoopCrashTick(4, 8, 9) == 12);
  Worm one = WormOf(start, 1, 12), two = WormOf(start, 2, 12);
  one.Changes = Loop(one.Heading, 10, 11, 12);
  two.Changes = Loop(two.Heading, 4, 8, 9);
  Keys keys;
  keys.Steer(1, one.Changes);
  keys.Steer(2, two.Changes);

  const ScriptRun shown = Play(keys.Script(2), seed);
  EXPECT_EQ(shown.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(shown.Outcome.TimeMs, TickStartMs(12)) << "waiting for Enter from tick 12 on";
  EXPECT_EQ(shown.Final.Alive[1] + shown.Final.Alive[2], 0);
  EXPECT_EQ(shown.Final.ResultText, "Nevyhral nikdo");
  ExpectHeads(shown.Final, {one, two});
  ExpectField(shown.Screen, ExpectedField({one, two}, Message{"Nevyhral nikdo", LightRed}));

  // Enter ends the game; the menu comes back with the same settings.
  const ScriptRun confirmed = Play(keys.Script(2) + TypeText(TickStartMs(12) + 500, "\r"), seed);
  EXPECT_EQ(confirmed.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(confirmed.Outcome.TimeMs, TickStartMs(12) + 500 + TickMs) << "in the menu";
  EXPECT_EQ(confirmed.Final.LastKey, 27);
  EXPECT_EQ(confirmed.Final.PlayerCount, 2);
  EXPECT_EQ(confirmed.Final.TickDelay, 30);
}

TEST(Game, ThreePlayersGoOnWithTwoAliveUntilPlayerTwoIsLeft) {
  const std::uint32_t seed = SeedWithWormsApart(3, 12);
  const GameState start = StartOf(3, seed);
  static_assert(LoopCrashTick(4, 5, 6) == 6);
  static_assert(LoopCrashTick(8, 10, 11) == 12);
  Worm one = WormOf(start, 1, 6), two = WormOf(start, 2, 11), three = WormOf(start, 3, 11);
  one.Changes = Loop(one.Heading, 4, 5, 6);
  three.Changes = Loop(three.Heading, 8, 10, 11);
  Keys keys;
  keys.Steer(1, one.Changes);
  keys.Steer(3, three.Changes);

  const ScriptRun goingOn = Play(keys.Script(3), seed, TickStartMs(11));
  EXPECT_EQ(goingOn.Outcome.How, RunOutcome::End::TimeLimit);
  EXPECT_EQ(goingOn.Final.Alive, (PerPlayer<std::uint8_t>{0, 0, 1, 1}));
  EXPECT_EQ(goingOn.Final.ResultText, "");
  ExpectField(goingOn.Screen, ExpectedField({one, two, three}));

  two.Ticks = three.Ticks = 12;
  const ScriptRun won = Play(keys.Script(3), seed);
  EXPECT_EQ(won.Outcome.TimeMs, TickStartMs(12));
  EXPECT_EQ(won.Final.Alive, (PerPlayer<std::uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(won.Final.ResultText, "Vyhral hrac c.2");
  ExpectHeads(won.Final, {one, two, three});
  ExpectField(won.Screen, ExpectedField({one, two, three}, Message{"Vyhral hrac c.2", Yellow}));
}

TEST(Game, EscEndsTheGameAfterItsTickWithNoMessage) {
  const std::uint32_t seed = SeedWithWormsApart(3, 5);
  const GameState start = StartOf(3, seed);
  Keys keys;
  keys.Add(5, 27);
  const std::vector<Worm> worms = {WormOf(start, 1, 5), WormOf(start, 2, 5), WormOf(start, 3, 5)};

  // Stopped in tick 5's wait: that tick's steps were made, and nothing was written.
  const ScriptRun lastTick = Play(keys.Script(3), seed, TickStartMs(5));
  EXPECT_EQ(lastTick.Outcome.How, RunOutcome::End::TimeLimit);
  ExpectField(lastTick.Screen, ExpectedField(worms));

  const ScriptRun ended = Play(keys.Script(3), seed);
  EXPECT_EQ(ended.Outcome.How, RunOutcome::End::WaitingForKey);
  EXPECT_EQ(ended.Outcome.TimeMs, TickStartMs(6)) << "in the menu, no wait for Enter";
  EXPECT_EQ(ended.Final.LastKey, 27);
  EXPECT_EQ(ended.Final.ResultText, "");
  EXPECT_EQ(ended.Final.Alive, (PerPlayer<std::uint8_t>{0, 1, 1, 1}));
  ExpectHeads(ended.Final, worms);
}

TEST(Game, TheSinglePlayerLosesOnCrashingAndTheResultWaitsForEnter) {
  const std::uint32_t seed = 3;
  const GameState start = StartOf(1, seed);
  static_assert(LoopCrashTick(5, 7, 8) == 9);
  Worm worm = WormOf(start, 1, 9);
  worm.Changes = Loop(worm.Heading, 5, 7, 8);
  const std::int64_t afterCrash = TickStartMs(9) + 200;
  // Esc read in the crash tick does not hide the result; keys under the result are dropped.
  for (const bool escInCrashTick : {false, true}) {
    Keys keys;
    keys.Steer(1, worm.Changes);
    if (escInCrashTick) keys.Add(9, 27);
    const std::string game = keys.Script(1) + TypeText(afterCrash, "x\x1b");

    const ScriptRun shown = Play(game, seed);
    EXPECT_EQ(shown.Outcome.How, RunOutcome::End::WaitingForKey);
    EXPECT_EQ(shown.Outcome.TimeMs, afterCrash) << "still waiting for Enter";
    EXPECT_EQ(shown.Final.Alive[1], 0);
    EXPECT_EQ(shown.Final.ResultText, "Prohral jsi");
    EXPECT_EQ(shown.Final.LastKey, escInCrashTick ? 27 : KeyOf(1, worm.Changes.back().Heading));
    ExpectHeads(shown.Final, {worm});
    ExpectField(shown.Screen, ExpectedField({worm}, Message{"Prohral jsi", LightRed}));

    const ScriptRun confirmed = Play(game + TypeText(afterCrash + 100, "\r"), seed);
    EXPECT_EQ(confirmed.Outcome.TimeMs, afterCrash + 100 + TickMs) << "in the menu";
    EXPECT_EQ(confirmed.Final.LastKey, 27);
    EXPECT_EQ(confirmed.Final.PlayerCount, 1);
  }
}

TEST(Game, TwoKeysTypedBetweenTwoTicksAreTakenInTwoTicks) {
  const std::uint32_t seed = 4;
  const GameState start = StartOf(1, seed);
  Worm worm = WormOf(start, 1, 8);
  const char turned = Clockwise(worm.Heading);
  worm.Changes = {{5, turned}, {6, worm.Heading}};
  const std::string script =
      Menu(1) + TypeText(GameStartMs, " ") +
      TypeText(TickStartMs(5) - 10, {KeyOf(1, turned), KeyOf(1, worm.Heading)});

  const ScriptRun run = Play(script, seed, TickStartMs(8));
  ExpectField(run.Screen, ExpectedField({worm}));
  ExpectHeads(run.Final, {worm});
  EXPECT_EQ(run.Final.Direction[1], worm.Heading);
}

TEST(Game, AColourKeyActsOnceForEveryLivingPlayer) {
  const std::uint32_t seed = SeedWithWormsApart(3, 12);
  const GameState start = StartOf(3, seed);
  Worm one = WormOf(start, 1, 8), two = WormOf(start, 2, 12), three = WormOf(start, 3, 12);
  const int raisedOne = std::min(one.Colour + 3, 15);      // "+" with three alive
  const int loweredThree = std::max(three.Colour - 3, 1);  // "p" with three alive
  const int raisedTwo = std::min(two.Colour + 2, 15);      // "t" with two alive
  const int loweredOne = std::max(raisedOne - 2, 1);       // "-": the dead player's colour too
  static_assert(LoopCrashTick(6, 7, 8) == 8);
  const std::vector<Change> loop = Loop(one.Heading, 6, 7, 8);
  one.Changes = loop;
  one.Changes.push_back({2, 0, raisedOne});
  three.Changes.push_back({3, 0, loweredThree});
  two.Changes.push_back({10, 0, raisedTwo});
  Keys keys;
  keys.Steer(1, loop);
  keys.Add(2, '+');
  keys.Add(3, 'p');
  keys.Add(10, 't');
  keys.Add(11, '-');

  const ScriptRun run = Play(keys.Script(3), seed, TickStartMs(12));
  ExpectField(run.Screen, ExpectedField({one, two, three}));
  EXPECT_EQ(run.Final.Colour,
            (PerPlayer<std::uint8_t>{0, std::uint8_t(loweredOne), std::uint8_t(raisedTwo),
                                     std::uint8_t(loweredThree)}));
  EXPECT_EQ(run.Final.Alive, (PerPlayer<std::uint8_t>{0, 0, 1, 1}));
}

namespace {

// Player 1 turns to H1 in tick 1, player 2 to H2 in tick B; both heads reach one pixel in tick
// N, never having touched a painted pixel or the edge before, clear of the result's text.
struct Meeting {
  Worm One, Two;
  int Tick;
};

bool Clear(const Worm& one, const Worm& two, int tick) {
  const std::vector<Point> a = TrailOf(one), b = TrailOf(two);
  std::set<Point> painted;
  for (int t = 0; t < tick; ++t) {
    for (const Point p : {a[t], b[t]}) {
      if (p.X <= 0 || p.Y <= 0 || p.X >= 639 || p.Y >= 479) return false;
    }
    if (t == tick - 1) break;
    if (!painted.insert(a[t]).second || !painted.insert(b[t]).second) return false;
  }
  const Point meet = a[tick - 1];
  const bool underText = meet.X >= 255 && meet.X <= 385 && meet.Y >= 230 && meet.Y <= 250;
  return painted.count(meet) == 0 && !underText;
}

std::optional<Meeting> PlanMeeting(const GameState& start) {
  const std::string headings = "12346789";
  const Worm one = WormOf(start, 1, 0), two = WormOf(start, 2, 0);
  const Step d2 = StepOf(two.Heading);
  for (const char h1 : headings) {
    if (h1 == Opposite(one.Heading)) continue;
    const Step s1 = StepOf(h1);
    for (const char h2 : headings) {
      if (h2 == Opposite(two.Heading)) continue;
      const Step s2 = StepOf(h2);
      for (int turn = 2; turn <= 120; ++turn) {
        for (int n = turn; n <= 400; ++n) {
          const int x1 = one.Start.X + n * s1.Dx, y1 = one.Start.Y + n * s1.Dy;
          const int x2 = two.Start.X + (turn - 1) * d2.Dx + (n - turn + 1) * s2.Dx;
          const int y2 = two.Start.Y + (turn - 1) * d2.Dy + (n - turn + 1) * s2.Dy;
          if (x1 != x2 || y1 != y2) continue;
          Meeting m{one, two, n};
          m.One.Changes = {{1, h1}};
          m.Two.Changes = {{turn, h2}};
          m.One.Ticks = m.Two.Ticks = n;
          if (Clear(m.One, m.Two, n)) return m;
          break;
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

TEST(Game, OfTwoHeadsOnOneFreePixelTheLowerNumberSurvives) {
  std::uint32_t seed = 0;
  std::optional<Meeting> plan;
  while (!plan && ++seed < 20) plan = PlanMeeting(StartOf(2, seed));
  ASSERT_TRUE(plan) << "no seed lets the heads meet";
  Keys keys;
  keys.Steer(1, plan->One.Changes);
  keys.Steer(2, plan->Two.Changes);

  const ScriptRun run = Play(keys.Script(2), seed);
  EXPECT_EQ(run.Outcome.TimeMs, TickStartMs(plan->Tick));
  EXPECT_EQ(run.Final.Alive[1], 1);
  EXPECT_EQ(run.Final.Alive[2], 0);
  EXPECT_EQ(run.Final.ResultText, "Vyhral hrac c.1");
  ExpectHeads(run.Final, {plan->One, plan->Two});
  const Point meet = TrailOf(plan->One).back();
  EXPECT_EQ(run.Screen.At(meet.X, meet.Y), run.Final.Colour[2]) << "player 2 painted last";
  ExpectField(run.Screen,
              ExpectedField({plan->One, plan->Two}, Message{"Vyhral hrac c.1", Yellow}));
}

TEST(Game, SecondCharacterOfTheColoursScreensKeyReachesTheFirstTick) {
  const std::uint32_t seed = FirstSeed(3, [](const GameState& s) {
    return Apart(s, 3) && s.Direction[3] != '8' && s.Direction[3] != '2';
  });
  const GameState start = StartOf(3, seed);
  struct Case {
    std::string Key;  // script line after the time
    char Heading;     // player 3's from tick 1 on
    std::uint8_t LastKey;
  };
  // The Right arrow comes as 0 and 77: "M", player 3's key for down. "M" typed alone is taken
  // by the colours screen and turns nobody.
  for (const Case& c : {Case{"0 77", '2', 77}, Case{"77", start.Direction[3], 0}}) {
    std::vector<Worm> worms = {WormOf(start, 1, 3), WormOf(start, 2, 3), WormOf(start, 3, 3)};
    worms[2].Changes = {{1, c.Heading}};
    const ScriptRun run = Play(Keys().Script(3, c.Key), seed, TickStartMs(3));
    ExpectField(run.Screen, ExpectedField(worms));
    EXPECT_EQ(run.Final.Direction[3], c.Heading) << c.Key;
    EXPECT_EQ(run.Final.LastKey, c.LastKey) << c.Key;
  }
}

TEST(Game, AStartingPointIsNeverPaintedSoAWormCrossesItUnharmed) {
  const std::uint32_t seed = 6;
  const GameState start = StartOf(1, seed);
  // The loop is one pixel too short to reach the trail: tick 4 steps onto the starting point.
  Worm worm = WormOf(start, 1, 6);
  worm.Changes = Loop(worm.Heading, 2, 3, 4);
  ASSERT_EQ((TrailOf(worm)[3]), (Point{start.X[1], start.Y[1]}));
  Keys keys;
  keys.Steer(1, worm.Changes);

  const ScriptRun run = Play(keys.Script(1), seed, TickStartMs(6));
  EXPECT_EQ(run.Outcome.How, RunOutcome::End::TimeLimit);
  EXPECT_EQ(run.Final.Alive[1], 1);
  ExpectField(run.Screen, ExpectedField({worm}));
}

TEST(Game, CtrlBreakInPlayEndsTheProgramInTheNextTick) {
  const std::string script =
      Menu(1) + TypeText(GameStartMs, " ") + std::to_string(TickStartMs(4) - 5) + " break\n";
  const ScriptRun run = Play(script, 2);
  EXPECT_EQ(run.Outcome.How, RunOutcome::End::ProgramEnded);
  EXPECT_EQ(run.Outcome.ExitCode, 255);
  EXPECT_EQ(run.Outcome.TimeMs, TickStartMs(4));
}
