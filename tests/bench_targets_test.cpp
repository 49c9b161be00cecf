// The benchmark's verdicts: every target it misses is named with its figure and bound, one it
// meets is not, and repeats of a speed are judged by their medians. The bounds below are the
// benchmark's documented goals, written out here.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "speed_figures.h"
#include "targets.h"

namespace {

// The speeds as the benchmark plays them: frame rate and CPU targets at 1 and 30 only.
const std::vector<SpeedRun> Runs = {
    {1, 400, true, 0.03}, {10, 100, false, 0}, {30, 60, true, 0.01}, {255, 8, false, 0}};

// One complete set of measurements to judge: a result for each speed, and the figures of the
// program as a whole. The 16.7 is the frame time in ms that enters the key to screen bound: 30 +
// 16.7 + 2 gives the 48.7 ms expected at TickDelay 30.
struct Figures {
  std::vector<SpeedResult> Speeds;
  ProgramFigures Program{16.7, 0.001, 40, 15};
};

// Well inside every target.
Figures Comfortable() {
  Figures figures;
  // Results are added in the order of Runs, which the cases rely on when they pick a speed by
  // index.
  for (const SpeedRun& run : Runs)
    figures.Speeds.push_back({run.TickDelay, 100, 0.02, 0.1, 60, 0.005, 10, 1.0, 2.0});
  return figures;
}

// Keeps the order in which CheckTargets returns its checks, so the tests can compare the order of
// the messages too.
std::vector<std::string> MissedOf(const Figures& figures) {
  std::vector<std::string> missed;
  for (const TargetCheck& check : CheckTargets(Target{}, Runs, figures.Speeds, figures.Program))
    if (Missed(check)) missed.push_back(Describe(check));
  return missed;
}

// Apply changes a comfortable set in place; Missed is the full list of messages expected
// afterwards.
struct Case {
  const char* Change;
  std::function<void(Figures&)> Apply;
  std::vector<std::string> Missed;
};

// Speeds[0] to Speeds[3] are TickDelay 1, 10, 30 and 255. Most cases step just past one bound,
// while CPU at exactly 0.03 shows that a bound itself still passes. A negative first frame time
// means that no frame came, and must read as "never" rather than pass as a very early one.
const Case Cases[] = {
    {"nothing", [](Figures&) {}, {}},
    {"overrun median past 0.05 ms",
     [](Figures& f) { f.Speeds[1].MedianMs = 0.051; },
     {"TickDelay 10 overrun median 0.051 ms, at most 0.05 ms"}},
    {"overrun p99 past 0.5 ms",
     [](Figures& f) { f.Speeds[3].P99Ms = 0.73; },
     {"TickDelay 255 overrun p99 0.73 ms, at most 0.5 ms"}},
    {"CPU at TickDelay 1 past 0.03",
     [](Figures& f) { f.Speeds[0].CpuPerSecond = 0.033; },
     {"TickDelay 1 CPU 0.033 s/s, at most 0.03 s/s"}},
    {"CPU at TickDelay 1 exactly 0.03", [](Figures& f) { f.Speeds[0].CpuPerSecond = 0.03; }, {}},
    {"CPU at TickDelay 30 past 0.01",
     [](Figures& f) { f.Speeds[2].CpuPerSecond = 0.0105; },
     {"TickDelay 30 CPU 0.0105 s/s, at most 0.01 s/s"}},
    {"CPU and frame rate at TickDelay 10, which has no such target",
     [](Figures& f) {
       // Both figures would miss at TickDelay 1 or 30, but the entry for 10 in Runs has no such
       // targets, so nothing may be reported.
       f.Speeds[1].CpuPerSecond = 0.5;
       f.Speeds[1].FramesPerSecond = 1;
     },
     {}},
    {"frame rate at TickDelay 30 under 30",
     [](Figures& f) { f.Speeds[2].FramesPerSecond = 29.9; },
     {"TickDelay 30 frame rate 29.9 frames/s, at least 30 frames/s"}},
    {"no steering key shown",
     [](Figures& f) { f.Speeds[0].Keys = 0; },
     {"TickDelay 1 steering keys shown 0, at least 1"}},
    {"key to screen past TickDelay + a frame + 2 ms",
     [](Figures& f) { f.Speeds[2].KeyP99Ms = 48.8; },
     {"TickDelay 30 key to screen p99 48.8 ms, at most 48.7 ms"}},
    {"waiting menu past 1% of a core",
     [](Figures& f) { f.Program.MenuCpuShare = 0.012; },
     {"waiting menu's CPU 0.012 of a core, at most 0.01 of a core"}},
    {"first frame late",
     [](Figures& f) { f.Program.FirstFrameMs = 250; },
     {"first frame 250 ms after start, at most 200 ms after start"}},
    {"no frame presented",
     [](Figures& f) { f.Program.FirstFrameMs = -0.001; },
     {"first frame never, at most 200 ms after start"}},
    {"memory past 60 MB",
     [](Figures& f) { f.Program.PeakMb = 61.5; },
     {"peak resident memory 61.5 MB, at most 60 MB"}},
    {"two at once, in the order printed",
     [](Figures& f) {
       // The misses of the speeds are expected before those of the whole program.
       f.Speeds[0].CpuPerSecond = 0.04;
       f.Program.PeakMb = 70;
     },
     {"TickDelay 1 CPU 0.04 s/s, at most 0.03 s/s", "peak resident memory 70 MB, at most 60 MB"}},
};

}  // namespace

TEST(BenchTargets, NamesEveryTargetMissedWithItsFigureAndBound) {
  for (const Case& c : Cases) {
    // Built anew for each case, so one change cannot leak into the next.
    Figures figures = Comfortable();
    c.Apply(figures);
    // Whole lists are compared: an extra, missing or reordered message fails.
    EXPECT_EQ(MissedOf(figures), c.Missed) << c.Change;
  }
}

// The median is taken figure by figure, so the result can mix values from several repeats and need
// not equal any one run.
TEST(BenchTargets, RepeatsAreJudgedByEachFiguresMedian) {
  const SpeedResult quiet = {1, 400, 0.02, 0.1, 72, 0.028, 12, 1.0, 1.5};
  SpeedResult disturbed = quiet;
  disturbed.P99Ms = 4.0;
  disturbed.CpuPerSecond = 0.045;
  SpeedResult other = quiet;
  other.CpuPerSecond = 0.029;
  other.Keys = 14;

  // P99 sorts to 0.1, 0.1, 4.0 and CPU to 0.028, 0.029, 0.045. The middle values drop the
  // disturbed run's figures; the CPU comes from `other`, the keys (12, 12, 14) do not.
  const SpeedResult three = MedianOf({disturbed, quiet, other});
  EXPECT_EQ(three.TickDelay, 1);
  EXPECT_DOUBLE_EQ(three.P99Ms, 0.1);
  EXPECT_DOUBLE_EQ(three.CpuPerSecond, 0.029);
  EXPECT_EQ(three.Keys, 12u);

  // Of an even count, the mean of the middle two.
  const SpeedResult four = MedianOf({disturbed, quiet, other, quiet});
  // Sorted, the CPU figures are 0.028, 0.028, 0.029 and 0.045, so the middle two average 0.0285.
  EXPECT_DOUBLE_EQ(four.CpuPerSecond, (0.028 + 0.029) / 2);
  EXPECT_DOUBLE_EQ(four.P99Ms, 0.1);
}
