// What the network costs a room of three: each machine's key on its own screen and on the
// others', the pace of every machine's game, the bytes and messages a second (in the menu, in
// play, after it) and the goings back. The machines are this program's `peer` runs
// (tools/bench/online_bench.sh puts each in a network namespace behind a delayed, lossy link);
// `report` then reads their logs. A key's effect is found offline: the merged recording replayed
// with and without that key, the first frame where the two differ is the one carrying it; a
// machine shows it once it hands over that frame, or a later one, equal to the offline replay's.
// Report only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "online_bench_peer.h"
#include "program/program.h"
#include "recording/key_script.h"
#include "state/game_state.h"

namespace {

constexpr double FrameMs = 1000.0 / 60;  // a display's frame
constexpr double SlackMs = 2;
// Each a visible stop: now and then one, never one every few seconds.
constexpr double HoldsAMinuteTarget = 2;
// Each seat steers with keys of its own block only, so a recorded key names its seat.
const std::set<int> SeatCodes[] = {
    {'8', '4', '6', '2'}, {'w', 'a', 'd', 'x'}, {'i', 'j', 'l', 'm'}};

struct Frame {
  std::int64_t Micros = 0;
  std::int64_t ClockMs = 0;
  std::uint64_t Hash = 0;
};
struct Sent {
  std::int64_t Micros = 0;
  bool Waiting = false;  // for a key: the menu, the colours, a result
  std::int64_t Bytes = 0;
};
struct PeerLog {
  std::vector<std::pair<std::int64_t, int>> Typed;  // steering keys only, as typed: when, which
  std::vector<Frame> Frames;
  std::vector<Sent> Messages;
  long long Rollbacks = 0, RolledBackMs = 0, Packets = 0, BytesSent = 0, BytesReceived = 0;
  long long RealMicros = 1;
  long long Holds = 0;
};

PeerLog ReadLog(const std::string& path, const std::set<int>& codes) {
  PeerLog log;
  std::ifstream in(path);
  std::string kind;
  while (in >> kind) {
    if (kind == "typed") {
      long long micros = 0;
      int code = 0;
      in >> micros >> code;
      if (codes.count(code) != 0) log.Typed.emplace_back(micros, code);
    } else if (kind == "frame") {
      Frame frame;
      in >> frame.Micros >> frame.ClockMs >> frame.Hash;
      log.Frames.push_back(frame);
    } else if (kind == "sent") {
      Sent sent;
      char phase = 0;
      in >> sent.Micros >> phase >> sent.Bytes;
      sent.Waiting = phase == 'w';
      log.Messages.push_back(sent);
    } else if (kind == "stats") {
      in >> log.Rollbacks >> log.RolledBackMs >> log.Packets >> log.BytesSent >>
          log.BytesReceived >> log.RealMicros >> log.Holds;
    }
  }
  return log;
}

// The frames an offline run hands over, by moment, the first at each.
class FrameBackend final : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override {
    Frames.emplace(NowMs(), ScreenHash(screen));
    HeadlessBackend::SleepUntil(deadlineMicros, screen);
  }
  void WaitForInput(const FrameBuffer& screen) override {
    Frames.emplace(NowMs(), ScreenHash(screen));
    HeadlessBackend::WaitForInput(screen);
  }
  std::map<std::int64_t, std::uint64_t> Frames;
};

int FreshProgram() {
  State = GameState{};
  return RunProgram();
}

std::map<std::int64_t, std::uint64_t> OfflineFrames(std::uint32_t seed,
                                                    std::vector<ScriptedKey> keys) {
  HeadlessOptions options;
  options.Seed = seed;
  options.Keys = std::move(keys);
  FrameBackend backend(options);
  ResetKeyboard();
  try {
    RunOnBackend(backend, FreshProgram);
  } catch (const HeadlessStop&) {
  }
  return backend.Frames;
}

// When the seat typed a key of the room's recording: a key typed while its machine waited (a
// result, the menu between games) never reaches the game, so keys are not matched by count but
// by moment. The key's stamp is the machine's game clock when it took the key; its frames give
// that clock on the machine-wide one. -1 where no typed key of that code is near.
std::int64_t TypedMicros(const PeerLog& log, const ScriptedKey& key) {
  constexpr std::int64_t NearMicros = 200'000;  // a seat's keys come 250 ms apart or more
  const auto frame = std::find_if(log.Frames.begin(), log.Frames.end(),
                                  [&](const Frame& f) { return f.ClockMs >= key.AtMs; });
  if (frame == log.Frames.end()) return -1;
  const std::int64_t taken = frame->Micros - (frame->ClockMs - key.AtMs) * 1000;
  std::int64_t best = -1, bestOff = NearMicros + 1;
  for (const auto& [micros, code] : log.Typed) {
    const std::int64_t off = std::abs(micros - taken);
    if (code == key.Char && off < bestOff) {
      best = micros;
      bestOff = off;
    }
  }
  return best;
}

// Where the host's games were played, on the machine-wide clock: each from its first message in
// play after one in a wait (before it, the menu or the colours) to its next in a wait (the
// result, the menu again). The host's, since a guest that comes late may find the menu gone by.
// A result's Enter is followed by one more tick, sent as play: a span that short is no game.
using Span = std::pair<std::int64_t, std::int64_t>;
constexpr std::int64_t ShortestGameMicros = 500'000;
std::vector<Span> PlaysOf(const PeerLog& host) {
  std::vector<Span> plays;
  bool waited = false, playing = false;
  for (const Sent& sent : host.Messages) {
    if (!playing && waited && !sent.Waiting) {
      plays.push_back({sent.Micros, sent.Micros});
      playing = true;
    }
    if (playing) {
      plays.back().second = sent.Micros;
      playing = !sent.Waiting;
    }
    waited = sent.Waiting;
    if (!playing && !plays.empty() &&
        plays.back().second - plays.back().first < ShortestGameMicros) {
      plays.pop_back();
    }
  }
  return plays;
}

// 0 before the first game, 1 in a game, 2 between games and after the last.
int PartOf(std::int64_t micros, const std::vector<Span>& plays) {
  if (plays.empty() || micros < plays.front().first) return 0;
  for (const Span& play : plays) {
    if (micros >= play.first && micros < play.second) return 1;
  }
  return 2;
}

// Game time over real time in the host's games, each with its first and last second left out
// (a machine far from the host starts and ends its game a few hundred ms apart from it); the
// waits between games are no part of the pace.
double Pace(const PeerLog& log, const std::vector<Span>& plays) {
  constexpr std::int64_t EdgeMicros = 1'000'000;
  std::int64_t clockMs = 0, micros = 0;
  for (const Span& play : plays) {
    const auto from = std::find_if(log.Frames.begin(), log.Frames.end(), [&](const Frame& f) {
      return f.Micros >= play.first + EdgeMicros;
    });
    const auto to = std::find_if(log.Frames.rbegin(), log.Frames.rend(), [&](const Frame& f) {
      return f.Micros <= play.second - EdgeMicros;
    });
    if (from == log.Frames.end() || to == log.Frames.rend() || to->Micros <= from->Micros) continue;
    clockMs += to->ClockMs - from->ClockMs;
    micros += to->Micros - from->Micros;
  }
  return micros > 0 ? clockMs * 1000.0 / static_cast<double>(micros) : 0;
}

// The second half of each game.
std::vector<Span> SecondHalves(std::vector<Span> plays) {
  for (Span& play : plays) play.first = (play.first + play.second) / 2;
  return plays;
}

// A machine's messages a second and their size before the host's first game, in its games and
// between or after them: a gap between two messages counts to the part the first was sent in.
void PrintTraffic(std::size_t seat, const PeerLog& log, const std::vector<Span>& plays) {
  constexpr const char* Parts[] = {"in the menu", "in play", "after play"};
  struct Part {
    long long Gaps = 0, Micros = 0, Bytes = 0, Messages = 0;
  } parts[3];
  for (std::size_t i = 0; i < log.Messages.size(); ++i) {
    const Sent& sent = log.Messages[i];
    Part& part = parts[PartOf(sent.Micros, plays)];
    ++part.Messages;
    part.Bytes += sent.Bytes;
    if (i + 1 < log.Messages.size()) {
      ++part.Gaps;
      part.Micros += log.Messages[i + 1].Micros - sent.Micros;
    }
  }
  std::printf("  seat %zu: messages a second", seat + 1);
  for (int p = 0; p < 3; ++p) {
    const Part& part = parts[p];
    const double rate = part.Micros > 0 ? part.Gaps * 1e6 / static_cast<double>(part.Micros) : 0;
    const double size = part.Messages > 0 ? static_cast<double>(part.Bytes) / part.Messages : 0;
    std::printf("%s %.1f %s (%.0f B each, %.1f s)", p == 0 ? "" : ",", rate, Parts[p], size,
                part.Micros / 1e6);
  }
  std::printf("\n");
}

struct Figures {
  std::vector<double> Ms;
  void Add(double ms) { Ms.push_back(ms); }
  void Print(const char* what, double boundMs) {
    if (Ms.empty()) {
      std::printf("  %-34s no keys measured\n", what);
      return;
    }
    std::sort(Ms.begin(), Ms.end());
    const double p99 = Ms[std::min(Ms.size() - 1, Ms.size() * 99 / 100)];
    std::printf("  %-34s median %.1f, p99 %.1f, max %.1f ms of %zu (bound %.1f ms: %s)\n", what,
                Ms[Ms.size() / 2], p99, Ms.back(), Ms.size(), boundMs,
                Ms.back() <= boundMs ? "within" : "over");
  }
};

int Report(const std::vector<std::string>& prefixes, double roundTripMs) {
  std::vector<PeerLog> logs;
  for (std::size_t seat = 0; seat < prefixes.size(); ++seat) {
    logs.push_back(ReadLog(prefixes[seat] + ".log", SeatCodes[seat]));
  }
  std::ifstream recordingFile(prefixes[0] + ".rec");
  std::string problem;
  const auto recording = ParseScript(recordingFile, problem);
  if (!recording || !recording->Seed) {
    std::fprintf(stderr, "orvan-online-bench: the host's recording: %s\n", problem.c_str());
    return 1;
  }
  const auto truth = OfflineFrames(*recording->Seed, recording->Keys);
  const double tickMs = State.TickDelay;

  Figures own, remote;
  std::size_t ownRight = 0;
  for (std::size_t k = 0; k < recording->Keys.size(); ++k) {
    const ScriptedKey& key = recording->Keys[k];
    std::size_t seat = prefixes.size();
    for (std::size_t s = 0; s < prefixes.size(); ++s) {
      if (SeatCodes[s].count(key.Char) != 0) seat = s;
    }
    if (seat == prefixes.size()) continue;
    const std::int64_t typed = TypedMicros(logs[seat], key);
    if (typed < 0) continue;
    std::vector<ScriptedKey> without = recording->Keys;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(k));
    const auto other = OfflineFrames(*recording->Seed, without);
    std::int64_t effectMs = -1;
    for (const auto& [clockMs, hash] : truth) {
      const auto it = other.find(clockMs);
      if (it == other.end() || it->second != hash) {
        effectMs = clockMs;
        break;
      }
    }
    if (effectMs < 0) continue;  // a key that changed nothing on the screen
    for (std::size_t peer = 0; peer < logs.size(); ++peer) {
      for (const Frame& frame : logs[peer].Frames) {
        if (frame.ClockMs < effectMs) continue;
        const auto it = truth.find(frame.ClockMs);
        const bool right = it != truth.end() && it->second == frame.Hash;
        // A machine's own key is in the first frame past its effect's moment; the rest of that
        // frame may still lack another's key on its way. A remote key is counted once the
        // whole frame is right.
        if (peer == seat) {
          own.Add((frame.Micros - typed) / 1000.0);
          ownRight += right ? 1 : 0;
        } else if (right) {
          remote.Add((frame.Micros - typed) / 1000.0);
        } else {
          continue;
        }
        break;
      }
    }
  }

  std::printf("online room of %zu, %.0f ms round trip to the server, a tick %.0f ms:\n",
              prefixes.size(), roundTripMs, tickMs);
  const auto plays = PlaysOf(logs[0]);
  own.Print("own key on own screen:", tickMs + FrameMs + SlackMs);
  std::printf("  %-34s %zu of %zu equal to the offline replay's whole frame at once\n", "",
              ownRight, own.Ms.size());
  // Peer to peer goes through the server: twice the round trip to it.
  remote.Print("a remote key on screen:", roundTripMs + tickMs + FrameMs);
  for (std::size_t seat = 0; seat < logs.size(); ++seat) {
    const PeerLog& log = logs[seat];
    const double pace = Pace(log, plays);
    const double later = Pace(log, SecondHalves(plays));
    const double seconds = log.RealMicros / 1e6;
    std::printf(
        "  seat %zu: ticks a second %.3f of the ideal in play, %.3f in the games' second halves "
        "(bound "
        "0.99: "
        "%s); sent %.0f B/s "
        "in %.1f packets/s, received %.0f B/s; went back %lld times, %lld ms played again\n",
        seat + 1, pace, later, pace >= 0.99 ? "within" : "under", log.BytesSent / seconds,
        log.Packets / seconds, log.BytesReceived / seconds, log.Rollbacks, log.RolledBackMs);
  }
  std::int64_t playMicros = 1;
  for (const Span& play : plays) playMicros += play.second - play.first;
  const double playMinutes = playMicros / 60e6;
  for (std::size_t seat = 0; seat < logs.size(); ++seat) {
    const double holds = static_cast<double>(logs[seat].Holds) / playMinutes;
    std::printf(
        "  seat %zu: held %lld times in %.2f minutes of play (%zu %s), %.1f a minute (target "
        "%.0f: %s)\n",
        seat + 1, logs[seat].Holds, playMinutes, plays.size(), plays.size() == 1 ? "game" : "games",
        holds, HoldsAMinuteTarget, holds <= HoldsAMinuteTarget ? "within" : "over");
  }
  for (std::size_t seat = 0; seat < logs.size(); ++seat) PrintTraffic(seat, logs[seat], plays);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: orvan-online-bench peer [--no-udp] (--host URL | --join LINK) KEYS LOG "
               "RECORDING\n"
               "       orvan-online-bench report ROUND_TRIP_MS HOST GUEST...  (log prefixes)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool udp = !(args.size() > 1 && args[0] == "peer" && args[1] == "--no-udp");
  if (!udp) args.erase(args.begin() + 1);
  if (args.size() == 6 && args[0] == "peer" && (args[1] == "--host" || args[1] == "--join")) {
    return RunBenchPeer(args[2], args[1] == "--host", udp, args[3], args[4], args[5]);
  }
  if (args.size() >= 3 && args.size() <= 5 && args[0] == "report") {
    return Report({args.begin() + 2, args.end()}, std::stod(args[1]));
  }
  return Usage();
}
