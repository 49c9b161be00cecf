// What going back costs online: a three-player game's resume point restored and the game played
// again to its present, 100 ticks on, as a machine does when a key comes late. Report only;
// the goal is at most 2 ms, so going back never costs a frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "program/program.h"
#include "services/snapshot.h"
#include "state/game_state.h"

namespace {

constexpr int Ticks = 100;
constexpr int Runs = 200;
constexpr std::int64_t PlayStartsMs = 10;  // the colours screen's key

struct Saved {
  GameState Game;
  ServicesSnapshot Services;
  std::int64_t AtMs = 0;
  ResumePlace Place = ResumePlace::InGame;
  bool Taken = false;
};
Saved Point;

class SavingBackend final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  // The game's first tick: going back plays the game from there.
  void AtResumePoint(ResumePlace place) override {
    if (!Point.Taken && place == ResumePlace::InGame) {
      Point = {State, SaveServices(), NowMs(), place, true};
    }
  }
};

int FreshProgram() {
  State = GameState{};
  return RunProgram();
}

int ProgramTakenUp() {
  State = Point.Game;
  RestoreServices(Point.Services);
  return ContinueProgram(Point.Place);
}

ScriptedKey Typed(std::int64_t atMs, char c) {
  ScriptedKey key = ScriptedKey::Of(PcKey::Character(static_cast<std::uint8_t>(c)));
  key.AtMs = atMs;
  return key;
}

// Runs `program` on `options` until its time limit; the ticks it played.
int Play(HeadlessBackend& backend, int (*program)()) {
  ResetKeyboard();
  try {
    RunOnBackend(backend, program);
  } catch (const HeadlessStop&) {
  }
  return static_cast<int>((backend.NowMs() - PlayStartsMs) / State.TickDelay);
}

}  // namespace

int main() {
  HeadlessOptions options;
  options.Seed = 7;
  // Three players, the colours screen passed, then a turn now and then so no worm crashes.
  options.Keys = {Typed(1, '+'), Typed(2, '+'), Typed(3, 's'), Typed(PlayStartsMs, ' ')};
  options.UntilMs = PlayStartsMs + Ticks * 30;
  for (std::int64_t ms = PlayStartsMs + 300; ms < *options.UntilMs; ms += 300) {
    options.Keys.push_back(Typed(ms, "qwe"[ms / 300 % 3]));
  }
  SavingBackend first(options);
  const int played = Play(first, FreshProgram);

  std::vector<double> micros;
  for (int run = 0; run < Runs; ++run) {
    HeadlessOptions again = options;
    again.ResumedAtMs = Point.AtMs;
    HeadlessBackend backend(again);
    const auto start = std::chrono::steady_clock::now();
    Play(backend, ProgramTakenUp);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf(
      "going back: a 3-player game restored and played again over %d ticks: median %.3f ms, "
      "worst %.3f ms of %d (goal: at most 2 ms)\n",
      played, micros[micros.size() / 2] / 1000.0, micros.back() / 1000.0, Runs);
  return 0;
}
