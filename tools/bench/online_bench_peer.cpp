/*
 * Plays one seat of a networked game without a screen and measures its timing. RunBenchPeer parses
 * the key script, takes a seat in the room, then runs an OnlineGame on a TimingPeer that serves as
 * both its device and its link. During play the game calls back into the peer, which feeds it the
 * due keys, passes messages through and appends timestamped lines to an in-memory log. The log and
 * the recording reach disk only after the game returns.
 */
#include "online_bench_peer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "online/online_game.h"
#include "recording/key_recorder.h"
#include "recording/key_script.h"
#include "recording/recording_file.h"
#include "room_client/udp_room_link.h"
#include "services/screen_size.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

constexpr std::chrono::seconds WelcomeWait{10};
constexpr std::int64_t LongestWaitMicros = 50'000;

std::int64_t MonotonicMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A headless machine that notes when each key is typed and when each new frame is handed over.
class TimingPeer final : public PeerDevice, public PeerLink {
 public:
  TimingPeer(std::unique_ptr<RoomConnection> connection, const RoomAddress& server, bool udp,
             std::vector<ScriptedKey> keys, std::ostream& log)
      : Link(std::move(connection), server, udp),
        Keys(std::move(keys)),
        Log(log),
        Start(MonotonicMicros()) {}

  // Must be called once the game exists, as the game's constructor already needs the peer. Until
  // then messages still go out, but neither they nor frames are logged. The pointer is not owned.
  void Watch(OnlineGame& game) { Game = &game; }

  bool OpenScreen(int& width, int& height) override {
    width = ScreenWidth;
    height = ScreenHeight;
    return true;
  }
  void CloseScreen() override {}
  void ShowFinalScreen(const FrameBuffer&) override {}
  // Counts from this peer's construction, the same zero as the script's AtMs, while log lines
  // carry the raw monotonic clock.
  std::int64_t RealMicros() override { return MonotonicMicros() - Start; }
  void Wait(std::int64_t untilMicros, const FrameBuffer& screen) override {
    Note(screen);
    // A negative deadline means none is set, so the wait is capped at 50 ms from now.
    std::int64_t until = untilMicros < 0 ? RealMicros() + LongestWaitMicros : untilMicros;
    // Wakes for the next scripted key even if the game asked for longer, or the key would be typed
    // late.
    if (NextKey < Keys.size()) until = std::min(until, Keys[NextKey].AtMs * 1000);
    const std::int64_t micros = until - RealMicros();
    // Rounds up to whole milliseconds: 1,200 micros left become 2 ms. Rounding down would turn the
    // last fraction into a zero wait and spin.
    if (micros > 0) Link.WaitAtMost(std::chrono::milliseconds((micros + 999) / 1000));
  }
  std::vector<Typed> TakeTyped() override {
    std::vector<Typed> typed;
    // Stops at the first key not yet due, so the script's keys must be in time order. NextKey
    // moves past each key handed over, so none is typed twice.
    for (; NextKey < Keys.size() && Keys[NextKey].AtMs * 1000 <= RealMicros(); ++NextKey) {
      Log << "typed " << MonotonicMicros() << ' ' << int{Keys[NextKey].Char} << '\n';
      typed.push_back(Typed::Of(Keys[NextKey]));
    }
    return typed;
  }
  void Tell(const std::optional<OnlineEvent>&) override {}

  // Every message sent, with whether the program waited for a key then, for the traffic of
  // the menu, of play and of the results apart.
  void Send(std::span<const std::uint8_t> bytes) override {
    if (Game != nullptr) {
      Log << "sent " << MonotonicMicros() << ' ' << (Game->WaitingForKey() ? 'w' : 'p') << ' '
          << bytes.size() << '\n';
    }
    Link.Send(bytes);
  }
  std::vector<Arrival> Receive() override {
    std::vector<Arrival> arrivals = Link.Receive();
    for (const Arrival& arrival : arrivals) BytesReceived += arrival.Bytes.size();
    return arrivals;
  }
  bool Reliable() const override { return Link.Reliable(); }

  std::int64_t BytesReceived = 0;

 private:
  // A frame is logged the first time it is handed over at its moment.
  void Note(const FrameBuffer& screen) {
    if (Game == nullptr || screen.Pixels.empty()) return;
    const std::int64_t clockMs = Game->NowMicros() / 1000;
    const std::uint64_t hash = ScreenHash(screen);
    // The same picture at a later clock millisecond is logged again; only a repeat of both is
    // dropped.
    if (clockMs == LastClockMs && hash == LastHash) return;
    LastClockMs = clockMs;
    LastHash = hash;
    Log << "frame " << MonotonicMicros() << ' ' << clockMs << ' ' << hash << '\n';
  }

  UdpRoomLink Link;
  std::vector<ScriptedKey> Keys;
  std::size_t NextKey = 0;
  std::ostream& Log;
  std::int64_t Start;
  OnlineGame* Game = nullptr;
  // No clock reading of zero or more equals -1, so the first frame is logged whatever its hash.
  std::int64_t LastClockMs = -1;
  std::uint64_t LastHash = 0;
};

}  // namespace

std::uint64_t ScreenHash(const FrameBuffer& screen) {
  // The background is the seed, so equal pixels over different backgrounds give different input to
  // the hash.
  return XXH3_64bits_withSeed(screen.Pixels.data(), screen.Pixels.size(), screen.Background);
}

int RunBenchPeer(const std::string& url, bool hosting, bool udp, const std::string& keysPath,
                 const std::string& logPath, const std::string& recordingPath) {
  std::ifstream keysFile(keysPath);
  std::string problem;
  const auto script = ParseScript(keysFile, problem);
  if (!script) {
    std::fprintf(stderr, "orvan-online-bench: %s: %s\n", keysPath.c_str(), problem.c_str());
    return 2;
  }
  const auto address = ParseRoomAddress(url, problem);
  if (!address) {
    std::fprintf(stderr, "orvan-online-bench: %s: %s\n", url.c_str(), problem.c_str());
    return 2;
  }
  RoomRequest request;
  if (!hosting) request = JoinRequest(*address, false);
  auto connection = RoomConnection::Open(*address, request, WelcomeWait, problem);
  if (!connection) {
    std::fprintf(stderr, "orvan-online-bench: no seat at %s: %s\n", url.c_str(), problem.c_str());
    return 3;
  }
  // Copied before the connection is moved into the peer below.
  const RoomNotice welcome = connection->Welcome();
  if (hosting) std::printf("%s\n", InviteLink(*address, welcome).c_str());
  // Piped output is buffered, and the game blocks from here on, so a reader waiting for the invite
  // needs it flushed now.
  std::fflush(stdout);

  OnlineOptions options;
  options.Seat = welcome.Seat;
  options.LogMessages = welcome.Log;
  for (const int seat : welcome.Seats) {
    if (seat != welcome.Seat) options.SeatsPresent.push_back(seat);
  }
  // A fixed seed gives the host the same starting point on each run.
  if (hosting) options.Seed = 4242;
  KeptLines recording;
  options.Recorder = &recording;
  // Declared before the peer, which keeps a reference to it.
  std::ostringstream log;
  TimingPeer peer(std::move(connection), *address, udp, script->Keys, log);
  OnlineGame game(peer, peer, options);
  peer.Watch(game);
  const std::int64_t start = peer.RealMicros();
  const int code = game.Run();
  const OnlineStats& stats = game.Stats();
  log << "stats " << stats.Rollbacks << ' ' << stats.RolledBackMs << ' ' << stats.PacketsSent << ' '
      << stats.BytesSent << ' ' << peer.BytesReceived << ' ' << (peer.RealMicros() - start) << ' '
      << stats.Holds << '\n';
  std::ofstream(logPath) << log.str();
  std::ofstream(recordingPath) << RecordingHeader(game.RoomSeed().value_or(0), ScreenWidth,
                                                  ScreenHeight)
                               << recording.Lines();
  return code;
}
