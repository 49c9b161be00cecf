// The log of points a run can be taken up at, without any program running: where a point is
// taken, which are forgotten once every machine has confirmed later ones, and which one going
// back for a late key starts from.
#include "online/resume_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ResumePoint At(std::int64_t clockMs, std::int64_t lastPointMs) {
  ResumePoint point;
  point.Place = ResumePlace::InGame;
  point.ClockMs = clockMs;
  point.LastPointMs = lastPointMs;
  return point;
}

// A log with points whose keys were delivered up to each of `lastPointsMs`, never trimmed.
ResumeLog LogOf(const std::vector<std::int64_t>& lastPointsMs) {
  ResumeLog log;
  for (const std::int64_t ms : lastPointsMs) log.Add(At(ms, ms), -1);
  return log;
}

std::vector<std::int64_t> Kept(const ResumeLog& log) {
  std::vector<std::int64_t> kept;
  for (const ResumePoint& point : log.Points()) kept.push_back(point.LastPointMs);
  return kept;
}

// The last point was at game time 1000, keys delivered up to 1000.
TEST(ResumeLog, APointAtEveryTopOfTheLoopAndInAGameEvery100Ms) {
  struct Case {
    ResumePlace Place;
    std::int64_t ClockMs, LastPointMs;
    bool Wanted;
  };
  ResumeLog log;
  EXPECT_TRUE(log.Wants(ResumePlace::InGame, 0, -1)) << "the first";
  log.Add(At(1000, 1000), -1);
  for (const Case& c :
       {Case{ResumePlace::InGame, 1099, 1099, false}, Case{ResumePlace::InGame, 1100, 1100, true},
        Case{ResumePlace::TopOfLoop, 1001, 1001, true},
        Case{ResumePlace::TopOfLoop, 1000, 1000, false}}) {
    EXPECT_EQ(log.Wants(c.Place, c.ClockMs, c.LastPointMs), c.Wanted)
        << (c.Place == ResumePlace::InGame ? "in game " : "top of loop ") << c.ClockMs;
  }
}

// Only the newest point before the moment every machine confirmed can still be needed, and
// those after it.
TEST(ResumeLog, PointsBeforeTheNewestConfirmedAreForgotten) {
  struct Case {
    std::int64_t FinalMs;
    std::vector<std::int64_t> Kept;
  };
  for (const Case& c : {Case{-1, {0, 100, 200, 300}}, Case{100, {0, 100, 200, 300}},
                        Case{101, {100, 200, 300}}, Case{250, {200, 300}}, Case{5000, {300}}}) {
    ResumeLog log = LogOf({0, 100, 200});
    log.Add(At(300, 300), c.FinalMs);
    EXPECT_EQ(Kept(log), c.Kept) << "confirmed through " << c.FinalMs;
  }
}

// A key late for moment L goes back to the newest point whose keys were delivered before L:
// that point's run has not seen it. The later points are forgotten.
TEST(ResumeLog, GoingBackStartsFromTheNewestPointBeforeTheLateKey) {
  struct Case {
    std::int64_t LateMs;
    std::int64_t From;  // -1: from the beginning
    std::vector<std::int64_t> Kept;
  };
  for (const Case& c : {Case{150, 100, {0, 100}}, Case{100, 0, {0}}, Case{0, -1, {}},
                        Case{1000, 200, {0, 100, 200}}}) {
    ResumeLog log = LogOf({0, 100, 200});
    const ResumePoint* from = log.GoBackBefore(c.LateMs);
    EXPECT_EQ(from == nullptr ? -1 : from->LastPointMs, c.From) << "late for " << c.LateMs;
    EXPECT_EQ(Kept(log), c.Kept) << "late for " << c.LateMs;
  }
}

}  // namespace
