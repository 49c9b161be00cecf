#pragma once
// A run that proves it can be played again: at every point the program can be taken up at, it
// goes back a number of such points, plays again to where it was and compares each point's
// digest (state, screen, random generator) and time with the first time through. Online play
// goes back in just this way when a key comes late; a difference here is a game that would
// come apart between machines.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_run.h"
#include "services/snapshot.h"
#include "state/game_state.h"

// How far --sync-test may go back: each point it may go back to keeps a whole saved run.
inline constexpr int MaxSyncTestPoints = 100;

// Where a run played again first differed from the run as first played.
struct SyncDifference {
  std::int64_t AtMicros = 0;    // the point that differs, as first played
  std::int64_t FromMicros = 0;  // the point it was played again from
  ResumePlace Place = ResumePlace::TopOfLoop;
  std::vector<std::string> What;  // "the time", fields of the state, "the screen", ...
};

struct SyncTestResult {
  RunOutcome Outcome;
  int Points = 0;       // resume points reached
  int PlayedAgain = 0;  // resume points reached again and compared, in all
  std::optional<SyncDifference> Differs;
};

// The headless backend, going back `pointsBack` resume points at each one it reaches.
class SyncTestBackend : public HeadlessBackend {
 public:
  SyncTestBackend(HeadlessOptions options, int pointsBack);

  // Runs the whole program from its start, to its end. After the first difference it plays
  // straight on, so that the run ends as it would have and its outputs can be written.
  SyncTestResult Run();
  void AtResumePoint(ResumePlace place) override;
  // True while the run plays again what it played before.
  bool PlayingAgain() const { return PlayAgainTo.has_value(); }

 private:
  struct Saved {
    int Index = 0;
    ResumePlace Place = ResumePlace::TopOfLoop;
    std::int64_t AtMicros = 0;
    GameState Game;
    ServicesSnapshot Services;
  };
  struct Seen {
    std::int64_t AtMicros = 0;
    std::uint32_t Digest = 0;
  };

  static int ProgramFromPoint();
  void Compare(int index, std::uint32_t digest);
  std::vector<std::string> Differences(const Saved& first);

  int PointsBack;
  std::deque<Saved> Kept;    // the latest PointsBack + 1 points
  std::vector<Seen> Points;  // every point reached, as first played
  int NextIndex = 0;
  std::optional<int> PlayAgainTo;
  const Saved* TakeUpAt = nullptr;
  std::int64_t PlayedAgainFromMicros = 0;
  int Compared = 0;
  std::optional<SyncDifference> Found;
};

// "played again from 900 ms, the run differs at 1020 ms, in a game: X, the screen".
std::string DescribeDifference(const SyncDifference& difference);
