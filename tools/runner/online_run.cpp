#include "runner/online_run.h"

#include <chrono>
#include <utility>

#include "backends/headless/room_peer.h"
#include "backends/shared/room_connection.h"
#include "backends/shared/time_of_day.h"
#include "online/online_game.h"
#include "recording/key_recorder.h"
#include "recording/recording_file.h"
#include "recording/shown_argument.h"
#include "services/screen_size.h"

namespace {

constexpr std::chrono::seconds WelcomeWait{10};

}  // namespace

OnlineRun RunOnline(const RunnerArguments& arguments, std::vector<ScriptedKey> keys,
                    std::ostream& out) {
  OnlineRun run;
  const bool hosting = !arguments.HostUrl.empty();
  const std::string& url = hosting ? arguments.HostUrl : arguments.JoinUrl;
  const char* option = hosting ? "--host" : "--join";
  std::string problem;
  const auto address = ParseRoomAddress(url, problem);
  if (!address) {
    run.Problem =
        std::string(option) + " takes a server's address, not " + Shown(url) + ": " + problem;
    return run;
  }
  RoomRequest request;
  if (!hosting) {
    if (address->Room.empty()) {
      run.Problem = "--join takes an invite link, URL?room=CODE, not " + Shown(url);
      return run;
    }
    request = {arguments.Watch ? RoomOp::Watch : RoomOp::Join, address->Room};
  }
  auto connection = RoomConnection::Open(*address, request, WelcomeWait, problem);
  if (!connection) {
    run.Problem = "cannot take a place in the room at " + Shown(url) + ": " + problem;
    return run;
  }
  const RoomNotice welcome = connection->Welcome();
  if (hosting) out << InviteLink(*address, welcome.Room) << std::endl;

  OnlineOptions options;
  options.Seat = welcome.Seat;
  options.LogMessages = welcome.Log;
  for (const int seat : welcome.Seats) {
    if (seat != welcome.Seat) options.SeatsPresent.push_back(seat);
  }
  if (hosting) options.Seed = arguments.Options.Seed.value_or(PackedTimeOfDay());
  options.Delay = arguments.Delay;
  KeptLines recording;
  options.Recorder = &recording;
  RoomPeer peer(std::move(connection), *address, arguments.Udp, std::move(keys));
  OnlineGame game(peer, peer, options);
  run.Outcome.ExitCode = game.Run();
  run.Outcome.TimeMs = game.NowMicros() / 1000;
  run.Outcome.Screen = peer.LastScreen();
  run.Failure = game.Failure();
  run.FailureDetails = game.FailureDetails();
  run.Played = true;
  const std::string text =
      RecordingHeader(game.RoomSeed().value_or(0), ScreenWidth, ScreenHeight) + recording.Lines();
  run.Recording.assign(text.begin(), text.end());
  return run;
}
