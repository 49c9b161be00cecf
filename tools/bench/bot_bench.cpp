// How strong the computer players are and what a decision costs: seeded 2- and 3-player games
// on the 640x480 screen between the levels and two simple baselines, each played headless to its
// result, and each level alone against the wall follower alone.
//   orvan-bot-bench [--quick] [--check] [--games N] [--only LEVEL]
// Prints each pairing's win rate, the 3-player games' wins, the ticks a worm alone survives and
// the time a level takes to decide (median, p99, maximum over every tick it was asked). --quick
// plays fewer games; --check (exit 3 on a miss) holds the figures to the targets: hard wins at
// least 95% of 2-player games against either baseline and against easy and 75% against normal,
// normal 80% against easy; a decision's p99 at most 1 ms and none over 5 ms; hard alone survives
// at least 3 times the wall follower's ticks (median over seeds). --games sets the 2-player games
// a pairing, --only plays just the 2-player pairings LEVEL comes first in: for trying a change.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "backends/headless/headless_run.h"
#include "baseline_players.h"
#include "bots/computer_player.h"
#include "program/program.h"
#include "state/game_state.h"

namespace {

constexpr int MissedExitCode = 3;
constexpr std::int64_t GameLimitMs = 20'000'000;  // far beyond any game here

enum class Contestant { Easy, Normal, Hard, RandomMover, WallFollower };

const char* NameOf(Contestant who) {
  switch (who) {
    case Contestant::Easy:
      return "easy";
    case Contestant::Normal:
      return "normal";
    case Contestant::Hard:
      return "hard";
    case Contestant::RandomMover:
      return "random";
    case Contestant::WallFollower:
      return "wall";
  }
  return "";
}

bool IsLevel(Contestant who) {
  return who == Contestant::Easy || who == Contestant::Normal || who == Contestant::Hard;
}

BotLevel LevelOf(Contestant who) {
  return who == Contestant::Easy     ? BotLevel::Easy
         : who == Contestant::Normal ? BotLevel::Normal
                                     : BotLevel::Hard;
}

// Every decision's time, by level: as the clock on the wall sees it, and the processor time of
// the deciding thread alone, which a machine busy with other work does not inflate.
std::vector<double> DecisionMs[3];
std::vector<double> DecisionCpuMs[3];

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A player's source, timed when it is a level, counting the ticks its worm was alive.
class Seat final : public KeySource {
 public:
  Seat(int player, Contestant who) : Player(player), Who(who) {
    if (IsLevel(who)) {
      Inner = std::make_unique<ComputerPlayer>(BotSeat{player, LevelOf(who)});
    } else {
      Inner = std::make_unique<BaselinePlayer>(
          player, who == Contestant::RandomMover ? Baseline::RandomMover : Baseline::WallFollower);
    }
  }
  std::vector<PcKey> KeysAtTick(const FrameBuffer& screen) override {
    if (State.Alive[Player] == 1) ++AliveTicks;
    if (!IsLevel(Who)) return Inner->KeysAtTick(screen);
    const double cpuStart = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    std::vector<PcKey> keys = Inner->KeysAtTick(screen);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    const double cpu = ThreadCpuMs() - cpuStart;
    DecisionMs[static_cast<int>(LevelOf(Who))].push_back(took.count());
    DecisionCpuMs[static_cast<int>(LevelOf(Who))].push_back(cpu);
    return keys;
  }
  long AliveTicks = 0;

 private:
  int Player;
  Contestant Who;
  std::unique_ptr<KeySource> Inner;
};

ScriptedKey Typed(std::int64_t atMs, char c) {
  ScriptedKey key = ScriptedKey::Of(PcKey::Character(static_cast<std::uint8_t>(c)));
  key.AtMs = atMs;
  return key;
}

int FreshProgram() {
  State = GameState{};
  return RunProgram();
}

struct GameResult {
  int Winner = 0;  // player number; 0 for nobody
  std::vector<long> AliveTicks;
};

// One game from the menu to its result, `seats[i]` playing player i + 1.
GameResult Play(std::uint32_t seed, const std::vector<Contestant>& seats) {
  HeadlessOptions options;
  options.Seed = seed;
  options.UntilMs = GameLimitMs;
  std::int64_t at = 0;
  for (std::size_t i = 1; i < seats.size(); ++i) options.Keys.push_back(Typed(at++, '+'));
  options.Keys.push_back(Typed(at++, 's'));
  options.Keys.push_back(Typed(at + 10, ' '));
  std::vector<std::unique_ptr<Seat>> players;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    players.push_back(std::make_unique<Seat>(static_cast<int>(i) + 1, seats[i]));
    options.Sources.push_back(players.back().get());
  }
  RunHeadless(options, FreshProgram);
  GameResult result;
  for (int i = 1; i <= static_cast<int>(seats.size()); ++i) {
    if (State.ResultText == "Vyhral hrac c." + std::to_string(i)) result.Winner = i;
  }
  for (const auto& player : players) result.AliveTicks.push_back(player->AliveTicks);
  return result;
}

struct Pairing {
  Contestant First;
  Contestant Second;
  double Target;  // the first's least share of wins; 0 for none
};

double Percent(int part, int whole) {
  return whole == 0 ? 0 : 100.0 * part / whole;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

long MedianTicks(Contestant who, int seeds) {
  std::vector<double> ticks;
  for (int seed = 1; seed <= seeds; ++seed) {
    ticks.push_back(
        static_cast<double>(Play(static_cast<std::uint32_t>(seed) * 7919, {who}).AliveTicks[0]));
  }
  return static_cast<long>(Quantile(ticks, 0.5));
}

}  // namespace

int main(int argc, char* argv[]) {
  // Line by line, so a long run shows each pairing as it ends, also into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bool quick = false;
  bool check = false;
  int games = 100;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
      games = 4;
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      games = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: orvan-bot-bench [--quick] [--check] [--games N] [--only LEVEL]\n");
      return 2;
    }
  }
  using C = Contestant;
  const std::vector<Pairing> pairings = {
      {C::Hard, C::RandomMover, 0.95}, {C::Hard, C::WallFollower, 0.95},
      {C::Hard, C::Easy, 0.95},        {C::Hard, C::Normal, 0.75},
      {C::Normal, C::Easy, 0.80},      {C::Normal, C::RandomMover, 0},
      {C::Normal, C::WallFollower, 0}, {C::Easy, C::RandomMover, 0},
      {C::Easy, C::WallFollower, 0},
  };
  std::vector<std::string> misses;
  std::printf("2-player games, %d a pairing, seats taken by turns (first's wins, draws):\n", games);
  for (const Pairing& pairing : pairings) {
    if (!only.empty() && only != NameOf(pairing.First)) continue;
    int wins = 0;
    int draws = 0;
    for (int game = 0; game < games; ++game) {
      const bool firstIsOne = game % 2 == 0;
      const std::vector<C> seats = firstIsOne ? std::vector<C>{pairing.First, pairing.Second}
                                              : std::vector<C>{pairing.Second, pairing.First};
      const int winner = Play(static_cast<std::uint32_t>(1000 + game), seats).Winner;
      if (winner == 0) ++draws;
      if (winner == (firstIsOne ? 1 : 2)) ++wins;
    }
    const double share = Percent(wins, games);
    std::printf("  %-6s vs %-6s %5.1f%% won, %d drawn\n", NameOf(pairing.First),
                NameOf(pairing.Second), share, draws);
    if (pairing.Target > 0 && share < pairing.Target * 100) {
      char line[80];
      std::snprintf(line, sizeof line, "%s vs %s won %.1f%%, at least %.0f%%",
                    NameOf(pairing.First), NameOf(pairing.Second), share, pairing.Target * 100);
      misses.push_back(line);
    }
  }
  const int threeGames = !only.empty() ? 0 : quick ? 3 : 60;
  int threeWins[3] = {0, 0, 0};
  const std::vector<C> three = {C::Hard, C::Normal, C::Easy};
  for (int game = 0; game < threeGames; ++game) {
    std::vector<C> seats(3);
    for (int i = 0; i < 3; ++i) seats[static_cast<std::size_t>((i + game) % 3)] = three[i];
    const int winner = Play(static_cast<std::uint32_t>(5000 + game), seats).Winner;
    for (int i = 0; i < 3; ++i) {
      if (winner != 0 && seats[static_cast<std::size_t>(winner - 1)] == three[i]) ++threeWins[i];
    }
  }
  std::printf("3-player games, %d, seats by turns: hard %.1f%%, normal %.1f%%, easy %.1f%% won\n",
              threeGames, Percent(threeWins[0], threeGames), Percent(threeWins[1], threeGames),
              Percent(threeWins[2], threeGames));
  const int soloSeeds = !only.empty() ? 0 : quick ? 1 : 15;
  const long hardAlone = MedianTicks(C::Hard, soloSeeds);
  const long wallAlone = MedianTicks(C::WallFollower, soloSeeds);
  std::printf("alone, median ticks over %d seeds: hard %ld, wall follower %ld (%.1fx)\n", soloSeeds,
              hardAlone, wallAlone,
              wallAlone == 0 ? 0.0 : static_cast<double>(hardAlone) / wallAlone);
  if (soloSeeds > 0 && hardAlone < 3 * wallAlone)
    misses.push_back("hard alone under 3x the wall follower");
  std::printf("decision time (ms), every tick asked:\n");
  for (const C level : {C::Easy, C::Normal, C::Hard}) {
    const std::vector<double>& times = DecisionMs[static_cast<int>(LevelOf(level))];
    const double p99 = Quantile(times, 0.99);
    const double most = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    const std::vector<double>& cpu = DecisionCpuMs[static_cast<int>(LevelOf(level))];
    std::printf(
        "  %-6s median %.4f  p99 %.4f  max %.3f  (%zu ticks); processor p99 %.4f  max %.3f\n",
        NameOf(level), Quantile(times, 0.5), p99, most, times.size(), Quantile(cpu, 0.99),
        cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end()));
    if (p99 > 1.0) misses.push_back(std::string(NameOf(level)) + " p99 over 1 ms");
    if (most > 5.0) misses.push_back(std::string(NameOf(level)) + " a decision over 5 ms");
  }
  if (!check) return 0;
  for (const std::string& miss : misses) std::printf("missed: %s\n", miss.c_str());
  return misses.empty() ? 0 : MissedExitCode;
}
