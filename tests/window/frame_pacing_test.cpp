// When the game hands its screen to the window, and how long its waits sleep.
#include "backends/window/frame_pacing.h"

#include <gtest/gtest.h>

namespace {

// Times here are in microseconds. This is one frame at 60 Hz, 1'000'000 / 60 rounded down, the
// value FrameIntervalMicros(60) is expected to give below.
constexpr std::int64_t Interval = 16'666;

// The pacer has already handed version 1, so in the tests built on it version 1 means an unchanged
// screen and version 2 a changed one.
FramePacer HandedOnceAt(std::int64_t micros) {
  FramePacer pacer;
  pacer.SetInterval(Interval);
  pacer.Handed(1, micros);
  return pacer;
}

}  // namespace

TEST(FramePacing, HandsAChangedScreenOncePerIntervalOrAtOnceBeforeBlocking) {
  struct Case {
    const char* What;
    std::uint64_t Version;
    std::int64_t Now;
    bool Blocking;
    bool Due;
  };
  // With the last frame at 1'000, the next is due from 17'666 on, that microsecond included. The
  // unchanged cases ask at 50'000, long past it, so only the version can hold them back.
  const Case cases[] = {
      {"unchanged, frame due", 1, 50'000, false, false},
      {"unchanged, about to block", 1, 50'000, true, false},
      {"changed, within the interval", 2, 1'000 + Interval - 1, false, false},
      {"changed, interval over", 2, 1'000 + Interval, false, true},
      {"changed, within the interval, about to block", 2, 1'001, true, true},
  };
  // Asking Due changes nothing in the pacer, so one const pacer serves all the cases and their
  // order does not matter.
  const FramePacer pacer = HandedOnceAt(1'000);
  for (const Case& c : cases) EXPECT_EQ(pacer.Due(c.Version, c.Now, c.Blocking), c.Due) << c.What;
}

TEST(FramePacing, AKeysEffectIsHandedAQuarterFrameAfterTheLastFrame) {
  FramePacer pacer = HandedOnceAt(1'000);
  pacer.Hurry();
  // A quarter of 16'666 is 4'166 in whole microseconds, so the hurried frame falls due at 5'166
  // and not at 5'165.
  EXPECT_FALSE(pacer.Due(2, 1'000 + Interval / 4 - 1, false));
  EXPECT_TRUE(pacer.Due(2, 1'000 + Interval / 4, false));
  EXPECT_EQ(pacer.NextWake(2, 1'000'000), 1'000 + Interval / 4);
  pacer.Handed(2, 1'000 + Interval / 4);  // the hurry is spent on that frame
  // The next full interval counts from the hurried frame at 5'166, not from the one at 1'000:
  // 17'666 is too early and 21'832 is due.
  EXPECT_FALSE(pacer.Due(3, 1'000 + Interval, false));
  EXPECT_TRUE(pacer.Due(3, 1'000 + Interval / 4 + Interval, false));
}

TEST(FramePacing, TheScreenBeforeGraphicsStartIsNeverHanded) {
  const FramePacer pacer;
  // Version 0 stays back even before a block, while version 1 is due at time 0, as no earlier
  // frame makes it wait.
  EXPECT_FALSE(pacer.Due(0, 1'000'000, true));
  EXPECT_TRUE(pacer.Due(1, 0, false));
}

TEST(FramePacing, AScreenChangingEveryMillisecondIsHandedAtTheFrameRateUpToItsLastChange) {
  FramePacer pacer;
  pacer.SetInterval(Interval);
  std::uint64_t version = 0;
  // One interval before time 0, so that the first frame, handed at 0, passes the spacing check in
  // offer.
  std::int64_t lastHanded = -Interval;
  int handed = 0;
  auto offer = [&](std::int64_t now) {
    if (!pacer.Due(version, now, false)) return;
    EXPECT_GE(now - lastHanded, Interval) << "two frames within one display frame at " << now;
    pacer.Handed(version, now);
    lastHanded = now;
    ++handed;
  };
  constexpr std::int64_t Tick = 1'000;
  for (std::int64_t now = 0; now < 100'000; now += Tick) {
    ++version;  // one pixel a tick, then a wait that wakes for a frame falling due
    offer(now);
    const std::int64_t wake = pacer.NextWake(version, now + Tick);
    // A wake equal to the end of the tick is left to the next turn, which offers a newer version
    // at that same time.
    if (wake > now && wake < now + Tick) offer(wake);
  }
  // Each frame falls 16'666 after the last, so the seventh comes at 99'996, within the tick that
  // starts at 99'000.
  EXPECT_EQ(handed, 7);  // at 0, 16.7, 33.3, 50, 66.7, 83.3 and 100 ms
  // A last change still reaches the window, at the next frame time, though nothing follows.
  ++version;
  const std::int64_t end = 100'000;
  const std::int64_t wake = pacer.NextWake(version, end + 1'000'000);
  EXPECT_LE(wake, lastHanded + Interval);
  EXPECT_TRUE(pacer.Due(version, wake, false));
}

TEST(FramePacing, WaitsSleepUntilTheirEndOrADueFrame) {
  const FramePacer pacer = HandedOnceAt(0);
  // NextWake gives the earlier of the wait's end and the time a changed screen falls due, here
  // 16'666. An unchanged screen never shortens the wait.
  EXPECT_EQ(pacer.NextWake(1, 30'000), 30'000) << "nothing to hand";
  EXPECT_EQ(pacer.NextWake(2, 30'000), Interval) << "a changed screen falls due first";
  EXPECT_EQ(pacer.NextWake(2, 10'000), 10'000) << "the wait ends first";
}

TEST(FramePacing, FrameIntervalFollowsTheRefreshRate) {
  // The interval is 1'000'000 / hz rounded down. Rates of 0 and -1 give the 60 Hz interval, and 24
  // Hz gets the 33'333 of 30 Hz instead of 41'666.
  const std::pair<int, std::int64_t> cases[] = {
      {60, 16'666}, {144, 6'944}, {0, 16'666}, {-1, 16'666}, {24, 33'333}, {30, 33'333},
  };
  for (const auto& [hz, micros] : cases) EXPECT_EQ(FrameIntervalMicros(hz), micros) << hz << " Hz";
}

TEST(FramePacing, ALongSleepToTheDeadlineWakesShortlyBeforeItAndSleepsTheRest) {
  struct Case {
    const char* What;
    std::int64_t Wake;
    std::int64_t Now;
    std::int64_t Expected;
  };
  constexpr std::int64_t Deadline = 30'000;
  // Only a sleep that lasts to the deadline itself and is at least DeepSleepMicros long is cut
  // short by WakeAheadMicros. One microsecond less and it runs to the deadline, and a wake before
  // the deadline is returned unchanged.
  const Case cases[] = {
      {"from the start of a tick", Deadline, 0, Deadline - WakeAheadMicros},
      {"from as far as a deep sleep", Deadline, Deadline - DeepSleepMicros,
       Deadline - WakeAheadMicros},
      {"from nearer than a deep sleep", Deadline, Deadline - DeepSleepMicros + 1, Deadline},
      {"a tick of a millisecond", Deadline, Deadline - 1'000, Deadline},
      {"for a frame due before the deadline", 10'000, 0, 10'000},
      {"for a frame due inside the last stretch", Deadline - 50, 0, Deadline - 50},
  };
  for (const Case& c : cases) EXPECT_EQ(WakeAhead(c.Wake, Deadline, c.Now), c.Expected) << c.What;
}
