/*
 * Plays a headless run and, on reaching a new resume point, throws out of the program to restore
 * an older saved point and play forward again. Run catches the throw and starts the program anew
 * from that point, while AtResumePoint numbers the points and checks repeated ones against their
 * first digest and time. The global program state and the Running pointer are shared, so one such
 * run can go at a time.
 */
#include "runner/sync_test.h"

#include <utility>

#include "online/game_digest.h"
#include "program/program.h"
#include "services/active_backend.h"
#include "state/game_state_fields.h"

namespace {

// The backend whose program runs now: the program is a plain function.
SyncTestBackend* Running = nullptr;

// Thrown out of the program to go back to a resume point.
struct GoingBack {};

std::uint32_t DigestNow() {
  return DigestOf(State, CurrentScreen(), SaveRandom());
}

int FreshProgram() {
  // State is global, so whatever an earlier run left there is cleared first.
  State = GameState{};
  return RunProgram();
}

std::string Ms(std::int64_t micros) {
  // Whole milliseconds, cut toward zero: 1999 becomes "1 ms".
  return std::to_string(micros / 1000) + " ms";
}

}  // namespace

SyncTestBackend::SyncTestBackend(HeadlessOptions options, int pointsBack)
    : HeadlessBackend(std::move(options)), PointsBack(pointsBack) {}

SyncTestResult SyncTestBackend::Run() {
  Running = this;
  ResetKeyboard();
  int (*program)() = FreshProgram;
  SyncTestResult result;
  for (;;) {
    try {
      result.Outcome = RunHeadlessOn(*this, program);
      break;
    } catch (const GoingBack&) {
      program = ProgramFromPoint;
    }
  }
  Running = nullptr;
  result.Points = static_cast<int>(Points.size());
  result.PlayedAgain = Compared;
  result.Differs = Found;
  return result;
}

int SyncTestBackend::ProgramFromPoint() {
  SyncTestBackend& backend = *Running;
  // The reference points into Kept, which stays unchanged until the next new point is reached.
  const Saved& point = *std::exchange(backend.TakeUpAt, nullptr);
  State = point.Game;
  RestoreServices(point.Services);
  backend.RewindTo(point.AtMicros);
  // The next point reached takes the restored point's own number, so it is compared instead of
  // recorded as new.
  backend.NextIndex = point.Index;
  backend.PlayedAgainFromMicros = point.AtMicros;
  return ContinueProgram(point.Place);
}

void SyncTestBackend::AtResumePoint(ResumePlace place) {
  const int index = NextIndex++;
  const std::uint32_t digest = DigestNow();
  if (index < static_cast<int>(Points.size())) {
    Compare(index, digest);
    if (index == PlayAgainTo) PlayAgainTo.reset();  // back where it went back from: on live
    return;
  }
  Points.push_back({NowMicros(), digest});
  if (Found) return;  // no more going back: the run plays straight on to its end
  Kept.push_back({index, place, NowMicros(), State, SaveServices()});
  // With PointsBack 2, point 3 leaves 1, 2 and 3 kept, and the run goes back to 1. With 0, a
  // single point stays and it never goes back.
  if (static_cast<int>(Kept.size()) > PointsBack + 1) Kept.pop_front();
  if (Kept.size() < 2) return;
  PlayAgainTo = index;
  TakeUpAt = &Kept.front();
  throw GoingBack{};
}

void SyncTestBackend::Compare(int index, std::uint32_t digest) {
  ++Compared;
  const Seen& first = Points[static_cast<std::size_t>(index)];
  if (Found || (first.AtMicros == NowMicros() && first.Digest == digest)) return;
  // Kept holds consecutive indexes: if its front is point 1, point 2 sits in slot 1. The return
  // above guards this once Found is set, as later points are no longer kept.
  const Saved& saved = Kept[static_cast<std::size_t>(index - Kept.front().Index)];
  Found = SyncDifference{first.AtMicros, PlayedAgainFromMicros, saved.Place, Differences(saved)};
}

std::vector<std::string> SyncTestBackend::Differences(const Saved& first) {
  std::vector<std::string> what;
  if (first.AtMicros != NowMicros()) what.push_back("the time (" + Ms(NowMicros()) + ")");
  for (const char* field : DifferingFields(first.Game, State)) what.emplace_back(field);
  const FrameBuffer& screen = CurrentScreen();
  const FrameBuffer& firstScreen = first.Services.Graphics.Screen;
  if (screen.Pixels != firstScreen.Pixels || screen.Background != firstScreen.Background) {
    what.emplace_back("the screen");
  }
  if (SaveRandom() != first.Services.RandomSeed) what.emplace_back("the random generator");
  // Keeps the list from being empty when only the digests disagree.
  if (what.empty()) what.emplace_back("the digest");
  return what;
}

std::string DescribeDifference(const SyncDifference& difference) {
  std::string line = "played again from " + Ms(difference.FromMicros) + ", the run differs at " +
                     Ms(difference.AtMicros) +
                     (difference.Place == ResumePlace::InGame ? ", in a game" : ", at the menu");
  for (std::size_t i = 0; i < difference.What.size(); ++i) {
    line += (i == 0 ? ": " : ", ") + difference.What[i];
  }
  return line;
}
