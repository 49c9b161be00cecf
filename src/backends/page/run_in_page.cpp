#include "backends/page/run_in_page.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/page/page.h"
#include "backends/page/page_backend.h"
#include "backends/page/page_peer.h"
#include "backends/page/page_recorder.h"
#include "backends/page/page_room.h"
#include "backends/shared/online_lines.h"
#include "backends/shared/time_of_day.h"
#include "online/online_game.h"
#include "room_client/room_place.h"
#include "room_client/room_roster.h"
#include "services/screen_size.h"

namespace {

// What the page asked to run next, and the recording replayed.
bool Chosen = false;
bool ReplayChosen = false;
std::optional<PageReplay> Replay;
std::optional<RoomRequest> RoomChosen;
PageRoomBots RoomBotsChosen;

// The recording of the live run in progress (or the last one), and of the last run that had keys.
std::unique_ptr<PageRecorder> Current;
std::unique_ptr<PageRecorder> Previous;
// Whether the live run of Current has played a game (a tick of play), once it has ended.
bool CurrentPlayed = false;
// The last room's recording, kept until a live run after it plays a game: the key that starts
// the program again after the room, or keys in its menu alone, are no game the player started.
std::unique_ptr<PageRecorder> RoomRecording;

void Choose(bool replay) {
  Chosen = true;
  ReplayChosen = replay;
  if (PageBackend* backend = RunningPageBackend()) backend->Stop();
}

std::uint32_t LiveSeed() {
  if (const auto seed = PageSeed()) return *seed;
  return PackedTimeOfDay();
}

// As long as the window waits for the server's welcome.
constexpr std::int64_t WelcomeWaitMicros = 10'000'000;

// The room's final keys, kept until its game has ended: a guest learns the seed a recording's
// header names only from the host.
class RoomKeys final : public KeyRecorder {
 public:
  void Reached(const ScriptedKey& key) override { Keys.push_back(key); }
  void Ended(std::int64_t ms) override { EndMs = ms; }

  // Ending at `endMs`, or where the game ended.
  std::unique_ptr<PageRecorder> Recording(std::uint32_t seed,
                                          std::optional<std::int64_t> endMs = {}) const {
    auto recording = std::make_unique<PageRecorder>(seed, ScreenWidth, ScreenHeight);
    for (const ScriptedKey& key : Keys) recording->Reached(key);
    recording->Ended(endMs.value_or(EndMs));
    return recording;
  }

 private:
  std::vector<ScriptedKey> Keys;
  std::int64_t EndMs = 0;
};

// What the host's ?empty= names; a refused one is said in a line, and the default plays.
EmptySeatsChoice HostsEmptySeats() {
  const std::string text = PageQueryValue("empty");
  if (const auto choice = RoomBotsChosen.Choice(text)) return *choice;
  PageRoomSay("Neplatne empty=" + text + " (easy, normal, hard nebo none): prazdna mista hraje " +
              "pocitac (hard).");
  return *RoomBotsChosen.Choice("");
}
// The room's game in progress and its keys so far, for a download during the room.
OnlineGame* RoomGame = nullptr;
const RoomKeys* RoomKeysSoFar = nullptr;

// The room's game, to its end; false when the page got no place in the room (said in a line).
bool RunRoom(const RoomRequest& request) {
  PageSetState("running");
  PageSetBotsLine("");  // a room's game has no computer players of the page's
  PageRoomLink link(request);
  const std::int64_t giveUp = PageMicros() + WelcomeWaitMicros;
  while (!link.Welcome() && link.Closed().empty() && PageMicros() < giveUp) {
    PageRoomWait(giveUp);
  }
  if (!link.Welcome()) {
    const std::string why = link.Closed().empty() ? "server neodpovida" : link.Closed();
    const bool opens = request.Op == RoomOp::Host || request.Op == RoomOp::Quick;
    PageRoomSay(opens ? "Mistnost nelze otevrit: " + why
                      : "Do mistnosti " + request.Room + " nelze: " + why);
    return false;
  }
  const RoomNotice welcome = *link.Welcome();
  PageRoomSeat(welcome.Seat);
  const std::string invite = PageAddress() + InviteQuery(welcome);
  RoomKeys keys;
  OnlineOptions options;
  options.Seat = welcome.Seat;
  options.LogMessages = welcome.Log;
  for (const int seat : welcome.Seats) {
    if (seat != welcome.Seat) options.SeatsPresent.push_back(seat);
  }
  if (welcome.Seat == HostSeat) options.Seed = LiveSeed();
  options.Recorder = &keys;
  options.MakeBot = RoomBotsChosen.Make;
  if (welcome.Seat == HostSeat) options.EmptySeats = HostsEmptySeats();
  options.QuickStart = request.Op == RoomOp::Quick;
  PagePeer peer(link, RoomPlaceLine(welcome, invite),
                welcome.Seat == HostSeat ? invite : std::string());
  ResetKeyboard();
  SetRunningPagePeer(&peer);
  PageRunStarts(false);
  RoomRoster roster(link, options.Seat, options.SeatsPresent,
                    [&peer](const std::string& members, const std::string& arrived) {
                      peer.Members(members, arrived);
                    });
  OnlineGame game(peer, roster, options);
  peer.Plays(&game);
  RoomGame = &game;
  RoomKeysSoFar = &keys;
  const int code = game.Run();
  RoomGame = nullptr;
  RoomKeysSoFar = nullptr;
  SetRunningPagePeer(nullptr);
  link.Close();
  PageRoomLine("", "");
  PageRoomSeat(-1);
  if (Current && Current->HasKeys()) Previous = std::move(Current);
  CurrentPlayed = false;
  RoomRecording = keys.Recording(game.RoomSeed().value_or(0));
  PageShowEnded(code, game.NowMicros() / 1000);
  if (game.Failure()) PageRoomEnded(OnlineLine(*game.Failure()));
  // The browser's console is the page's standard error.
  if (!game.FailureDetails().empty()) std::fprintf(stderr, "%s\n", game.FailureDetails().c_str());
  return true;
}

// The bots the page chose for a live run; a refused choice is said in a line and plays none.
PageBots LiveBots(PageBotsFor bots) {
  const std::string choice = PageBotChoice();
  auto chosen = bots(choice);
  if (!chosen) {
    PageRoomSay("Neplatne bot=" + choice + " (hrac 1 az 3, napr. 2:easy,3): pocitac nehraje.");
    chosen = bots("");
  }
  PageSetBotsLine(chosen->Line);
  return *chosen;
}

}  // namespace

void ChooseRoom(RoomRequest request) {
  RoomChosen = std::move(request);
  Choose(false);
}

void ChooseLiveRun() {
  Choose(false);
}

void ChooseReplay(PageReplay replay) {
  Replay = std::move(replay);
  Choose(true);
}

bool ChooseReplayAgain() {
  if (!Replay) return false;
  Choose(true);
  return true;
}

std::string LastRecording() {
  // A room's final keys so far, ending in the copy at the game's present moment (once the
  // host's seed, which its header names, has come).
  if (RoomGame != nullptr && RoomGame->RoomSeed()) {
    return RoomKeysSoFar->Recording(*RoomGame->RoomSeed(), RoomGame->NowMicros() / 1000)->Text();
  }
  const PageBackend* backend = RunningPageBackend();
  const bool live = backend != nullptr && !backend->Replaying();
  const bool played = live ? backend->Stats().Ticks > 0 : CurrentPlayed;
  if (Current && Current->HasKeys() && (played || !RoomRecording)) {
    return live ? Current->TextEndingAt(backend->RecordingMs()) : Current->Text();
  }
  if (RoomRecording) return RoomRecording->Text();
  if (Previous) return Previous->Text();
  return {};
}

void RunInPage(int (*program)(), PageBotsFor bots, PageRoomBots roomBots) {
  RoomBotsChosen = std::move(roomBots);
  for (;;) {
    // A place in a room chosen before the page's first run, or while a run went on.
    if (auto request = std::exchange(RoomChosen, std::nullopt)) {
      Chosen = false;
      if (RunRoom(*request)) {
        while (!Chosen) PageWaitForRestart();
      }
      continue;
    }
    Chosen = false;
    const bool replaying = ReplayChosen && Replay;
    const std::uint32_t seed = replaying ? Replay->Seed : LiveSeed();
    if (!replaying) {
      if (CurrentPlayed) RoomRecording.reset();  // a game played since the room replaced it
      if (Current && Current->HasKeys()) Previous = std::move(Current);
      Current = std::make_unique<PageRecorder>(seed, ScreenWidth, ScreenHeight);
      CurrentPlayed = false;
    }
    ResetKeyboard();
    PageBackend backend(seed, replaying ? nullptr : Current.get(),
                        replaying ? &Replay->Script : nullptr,
                        replaying ? KeySources() : LiveBots(bots).Sources);
    SetRunningPageBackend(&backend);
    PageRunStarts(replaying);
    PageSetState("running");
    std::optional<int> code;
    bool replayOver = false;
    try {
      code = RunOnBackend(backend, program);
    } catch (const PageStop& stop) {
      replayOver = stop.ReplayOver;
    }
    SetRunningPageBackend(nullptr);
    if (!replaying) {
      Current->Ended(backend.RecordingMs());
      CurrentPlayed = backend.Stats().Ticks > 0;
    }
    if (replaying && (code || replayOver)) {
      const ReplayScript& script = Replay->Script;
      PageShowReplayOver(script.CutOff ? script.EndMs : std::nullopt);
    } else if (code) {
      PageShowEnded(*code, backend.NowMicros() / 1000);
    }
    while (!Chosen) PageWaitForRestart();
  }
}
