#pragma once
// The points a machine's run can be taken up at, kept while a late key may still need one: the
// top of the program's loop between menu and games, and in a game a point between two ticks
// every 100 ms of game time, each the whole run saved as plain data.
#include <cstdint>
#include <vector>

#include "online/empty_seats.h"
#include "online/reached_keys.h"
#include "services/backend.h"
#include "services/snapshot.h"
#include "state/game_state.h"

struct ResumePoint {
  ResumePlace Place = ResumePlace::TopOfLoop;
  std::int64_t ClockMs = 0;
  std::int64_t LastPointMs = -1;  // the last moment keys were delivered at before it
  GameState Game;
  ServicesSnapshot Services;
  std::uint32_t Digest = 0;
  std::vector<ReachedKey> Held;  // whose each key in the keyboard is
  SeatBots Bots;                 // which seats the computer plays
};

class ResumeLog {
 public:
  // Whether a point is wanted at `place`, game time `clockMs`, keys delivered up to
  // `lastPointMs`: not where the run was just taken up, and in a game no closer than 100 ms
  // of game time to the last (going back then plays at most that again).
  bool Wants(ResumePlace place, std::int64_t clockMs, std::int64_t lastPointMs) const;
  // Keeps `point`, and forgets the points before the newest one whose keys every machine has
  // confirmed up to `finalMs`: no late key can need those.
  void Add(ResumePoint point, std::int64_t finalMs);
  // Going back for a key at `lateMs`: the newest point before it, and every later one
  // forgotten (the run from there brings them again); nullptr to start from the beginning.
  const ResumePoint* GoBackBefore(std::int64_t lateMs);
  const std::vector<ResumePoint>& Points() const { return Kept; }

 private:
  std::vector<ResumePoint> Kept;
};
