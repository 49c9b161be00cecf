#include "programs/room_session.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "backends/shared/time_of_day.h"
#include "bots/computer_player.h"
#include "programs/empty_seats_choice.h"
#include "programs/file_recorder.h"
#include "recording/recording_file.h"
#include "recording/shown_argument.h"
#include "room_client/room_connection.h"
#include "room_client/room_place.h"
#include "rooms/room_code.h"
#include "services/screen_size.h"

namespace {

constexpr std::chrono::seconds WelcomeWait{10};

// The room's keys written as each becomes final, as --record alone writes them, so a crash or a
// killed window leaves a recording that replays to the moment it reached. A guest learns the
// seed the header names only from the host: the file made at the start (so a name that cannot
// be used is refused before the room is joined) is made again with the room's seed once it is
// known, and the keys final before then (if any) follow at once.
class RoomRecording final : public KeyRecorder {
 public:
  RoomRecording(std::unique_ptr<RecordingFile> file, std::string path)
      : Placeholder(std::move(file)), Path(std::move(path)) {}

  // Program thread, as the game starts: where the room's seed is learnt.
  void SeedFrom(const OnlineGame* game) {
    std::lock_guard guard(Lock);
    Game = game;
  }
  void Reached(const ScriptedKey& key) override {
    std::lock_guard guard(Lock);
    if (Open(Game != nullptr ? Game->RoomSeed() : std::nullopt)) {
      Writer->Reached(key);
    } else {
      Early.push_back(key);
    }
  }
  // A game that ended before the host's seed came keeps the header made at the start.
  void Ended(std::int64_t ms) override {
    std::lock_guard guard(Lock);
    const std::optional<std::uint32_t> seed = Game != nullptr ? Game->RoomSeed() : std::nullopt;
    if (Open(seed.value_or(PlaceholderSeed))) Writer->Ended(ms);
    Game = nullptr;  // it goes after this
  }
  // The room was never joined: no file is left.
  void Discard() override {
    std::lock_guard guard(Lock);
    if (Writer) Writer->Discard();
    if (Placeholder) Placeholder->Remove();
  }

 private:
  static constexpr std::uint32_t PlaceholderSeed = 0;

  // True once the file with the room's seed is being written.
  bool Open(std::optional<std::uint32_t> seed) {
    if (Writer) return true;
    if (!seed || !Placeholder) return false;
    std::unique_ptr<RecordingFile> file = std::move(Placeholder);
    std::string error;
    if (*seed != PlaceholderSeed) {
      file->Remove();
      file = RecordingFile::Create(Path, *seed, ScreenWidth, ScreenHeight, error);
    }
    if (!file) {
      std::fprintf(stderr, "orvan: cannot write the recording %s: %s\n", Shown(Path).c_str(),
                   error.c_str());
      return false;
    }
    Writer = std::make_unique<FileRecorder>(std::move(file), Path);
    for (const ScriptedKey& key : Early) Writer->Reached(key);
    Early.clear();
    return true;
  }

  std::mutex Lock;
  std::unique_ptr<RecordingFile> Placeholder;  // null once replaced, or when it could not be
  std::string Path;
  std::unique_ptr<FileRecorder> Writer;
  std::vector<ScriptedKey> Early;
  const OnlineGame* Game = nullptr;
};

// The room's address from --join: an invite link, or a code on the server.
std::optional<RoomAddress> JoinAddress(const std::string& join, const std::string& serverUrl,
                                       std::string& error) {
  std::string problem;
  const bool link = join.find("://") != std::string::npos;
  auto address = ParseRoomAddress(link ? join : serverUrl, problem);
  if (!address) {
    error = (link ? "--join takes an invite link, not " + Shown(join)
                  : "the server " + Shown(serverUrl) + " is not a server's address") +
            ": " + problem;
    return std::nullopt;
  }
  if (!link) {
    const auto code = NormalRoomCode(join);
    if (!code) {
      error = "--join takes an invite link, URL?room=CODE, or a room's code, not " + Shown(join);
      return std::nullopt;
    }
    address->Room = *code;
  }
  if (address->Room.empty()) {
    error = "--join takes an invite link, URL?room=CODE, not " + Shown(join);
    return std::nullopt;
  }
  return address;
}

}  // namespace

std::string ConfiguredServer(const std::string& path, const std::string& fallback,
                             std::string& error) {
  std::error_code missing;
  if (!std::filesystem::exists(path, missing) && !missing) return fallback;
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::istringstream words(text.str());
  std::string url;
  std::string more;
  words >> url;
  std::string problem;
  if (file && !url.empty() && !(words >> more) && ParseRoomAddress(url, problem)) {
    return url;
  }
  error = "the server file " + Shown(path) + " must hold one server's URL, such as " +
          DefaultServerUrl + (problem.empty() ? "" : ": " + problem);
  return "";
}

bool TakePlace(const CommandLine& line, const std::string& serverUrl, WindowOptions& window,
               RoomSession& session, std::string& error) {
  std::string problem;
  std::optional<RoomAddress> address;
  RoomRequest request{line.Quick ? RoomOp::Quick : RoomOp::Host, {}};
  if (line.Host || line.Quick) {
    address = ParseRoomAddress(serverUrl, problem);
    if (!address) {
      error = "the server " + Shown(serverUrl) + " is not a server's address: " + problem;
      return false;
    }
  } else {
    address = JoinAddress(line.JoinLink, serverUrl, error);
    if (!address) return false;
    request = JoinRequest(*address, line.Watch);
  }
  std::shared_ptr<RoomRecording> recording;
  if (!line.RecordPath.empty()) {
    auto file = RecordingFile::Create(line.RecordPath, 0, ScreenWidth, ScreenHeight, error);
    if (!file) return false;
    recording = std::make_shared<RoomRecording>(std::move(file), line.RecordPath);
  }
  auto connection = RoomConnection::Open(*address, request, WelcomeWait, problem);
  if (!connection) {
    if (recording) recording->Discard();
    if ((line.Host || line.Quick) && problem.starts_with(NoServerProblem)) {
      error = problem + ": start one with orvan-server (scripts/web.sh builds and serves the page" +
              " with it), or name another with --server URL";
    } else {
      error = "cannot take a place in the room at " +
              Shown(line.Host || line.Quick ? serverUrl : line.JoinLink) + ": " + problem;
    }
    return false;
  }
  if (line.RoomBackWithinMs) {
    connection->TryAgainFor(std::chrono::milliseconds(*line.RoomBackWithinMs));
  }
  const RoomNotice welcome = connection->Welcome();
  const std::string invite = InviteLink(*address, welcome);
  if (line.Host || line.Quick) {
    std::printf("%s\n", invite.c_str());
    std::fflush(stdout);
  }
  session.Link = std::make_unique<UdpRoomLink>(std::move(connection), *address, line.Udp);
  session.Recorder = recording;

  WindowRoom room;
  room.Link = session.Link.get();
  room.Title = RoomPlaceLine(welcome, invite);
  if (line.Host && ThisMachineOnly(address->Host)) {
    room.Title += std::string(" ") + ThisMachineOnlyNote;
    std::fprintf(stderr,
                 "orvan: the invite %s reaches this machine only; for friends elsewhere, start the "
                 "server with --listen 0.0.0.0 (or scripts/web.sh --lan) and host with --server "
                 "ws://ADDRESS:PORT/ at an address they can reach\n",
                 invite.c_str());
  }
  room.Game.Seat = welcome.Seat;
  room.Game.LogMessages = welcome.Log;
  for (const int seat : welcome.Seats) {
    if (seat != welcome.Seat) room.Game.SeatsPresent.push_back(seat);
  }
  if (welcome.Seat == HostSeat) room.Game.Seed = line.Window.Seed.value_or(PackedTimeOfDay());
  room.Game.QuickStart = line.Quick;
  room.Game.Recorder = recording.get();
  room.Game.Delay = line.Delay.value_or(InputDelay{});
  room.Game.EmptySeats = EmptySeatsChoiceOf(line.EmptySeats);
  room.Game.MakeBot = MakeComputerPlayer;
  if (recording) {
    room.Playing = [recording](const OnlineGame* game) { recording->SeedFrom(game); };
  }
  window.Room = std::move(room);
  return true;
}
