// The page's clock: ticks back to back while the game is not ahead of real time, a frame given
// to the browser once it is, late frames caught up up to a bound, no time while paused.
#include "backends/page/pacing_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int64_t Frame = 16'000;
constexpr std::int64_t CatchUp = 100'000;
constexpr std::int64_t Millisecond = 1'000;

// The ticks of the given length the game runs at this real time before it must yield.
int TicksBeforeYield(PacingClock& clock, std::int64_t real, std::int64_t tick) {
  int ticks = 0;
  while (!clock.MustYield(real) && ticks < 1'000'000) {
    clock.AdvanceTo(clock.Now() + tick);
    ++ticks;
  }
  return ticks;
}

// Ticks run over `frames` animation frames `Frame` apart from real time `start` on.
int TicksOverFrames(PacingClock& clock, std::int64_t start, int frames, std::int64_t tick) {
  int ticks = 0;
  for (int frame = 0; frame < frames; ++frame)
    ticks += TicksBeforeYield(clock, start + frame * Frame, tick);
  return ticks;
}

TEST(PacingClock, RunsTicksBackToBackUntilAFrameAheadOfRealTime) {
  PacingClock clock(Frame, CatchUp);
  EXPECT_EQ(TicksBeforeYield(clock, 0, Millisecond), 17);
  EXPECT_EQ(clock.Now(), 17 * Millisecond);
  EXPECT_TRUE(clock.MustYield(0));
  EXPECT_EQ(TicksBeforeYield(clock, Frame, Millisecond), 16);
}

TEST(PacingClock, KeepsTheTickRateOfRealTimeAtEverySpeed) {
  for (const std::int64_t delay : {1, 10, 16, 30, 255}) {
    PacingClock clock(Frame, CatchUp);
    const int frames = 1000;  // 16 s
    const int ticks = TicksOverFrames(clock, 0, frames, delay * Millisecond);
    const std::int64_t expected = frames * Frame / (delay * Millisecond);
    EXPECT_GE(ticks, expected) << "TickDelay " << delay;
    EXPECT_LE(ticks, expected + 1 + Frame / (delay * Millisecond)) << "TickDelay " << delay;
  }
}

struct LateFrameCase {
  const char* What;
  std::int64_t Gap;  // real time from the last frame to this one
  int Ticks;         // 1 ms ticks run in this frame
};

TEST(PacingClock, CatchesUpALateFrameUpToTheBound) {
  const LateFrameCase cases[] = {
      {"a frame on time", Frame, 16},
      {"a late frame is caught up", 80 * Millisecond, 80},
      {"a lag just within the bound", CatchUp + Frame, 116},
      {"a lag past the bound is forgotten", 500 * Millisecond, 17},
  };
  for (const LateFrameCase& row : cases) {
    PacingClock clock(Frame, CatchUp);
    TicksOverFrames(clock, 0, 10, Millisecond);
    const std::int64_t lastFrame = 9 * Frame;
    EXPECT_EQ(TicksBeforeYield(clock, lastFrame + row.Gap, Millisecond), row.Ticks) << row.What;
  }
}

TEST(PacingClock, RunsNoTicksWhilePausedAndNoBurstAfterwards) {
  PacingClock clock(Frame, CatchUp);
  TicksOverFrames(clock, 0, 10, Millisecond);
  const std::int64_t hidden = 10 * Frame;
  clock.Pause(hidden);
  EXPECT_EQ(TicksBeforeYield(clock, hidden + Frame, Millisecond), 0);
  EXPECT_EQ(TicksBeforeYield(clock, hidden + 50 * Millisecond, Millisecond), 0);
  const std::int64_t shown = hidden + 60'000 * Millisecond;
  clock.Resume(shown);
  // The frame missed by hiding is all that is run, as if the page had never been hidden.
  EXPECT_EQ(TicksBeforeYield(clock, shown, Millisecond), 16);
  EXPECT_EQ(TicksBeforeYield(clock, shown + Frame, Millisecond), 16);
}

TEST(PacingClock, CountsFromNowAfterAWaitForAKey) {
  PacingClock clock(Frame, CatchUp);
  TicksOverFrames(clock, 0, 10, Millisecond);
  const std::int64_t keyTyped = 10 * Frame + 50 * Millisecond;  // within the catch-up bound
  const std::int64_t before = clock.Now();
  clock.Resync(keyTyped);
  EXPECT_EQ(clock.Now(), before);
  EXPECT_EQ(TicksBeforeYield(clock, keyTyped, Millisecond), 17);
}

}  // namespace
