/*
 * Plays one seat, or watches, in a room on a server and gathers what the run leaves behind. The
 * address is parsed and the room entered first; a failure there returns early with Played still
 * false and the reason in Problem. The server's welcome then fills the game's options, and the
 * connection passes to the peer, on which the roster and the game are built. The outcome, screen
 * and recording are read from peer and game after the game has returned.
 */
#include "runner/online_run.h"

#include <chrono>
#include <utility>

#include "backends/headless/room_peer.h"
#include "backends/headless/stop_signals.h"
#include "backends/shared/network_stats_line.h"
#include "backends/shared/online_lines.h"
#include "backends/shared/time_of_day.h"
#include "bots/computer_player.h"
#include "online/online_game.h"
#include "programs/empty_seats_choice.h"
#include "recording/key_recorder.h"
#include "recording/recording_file.h"
#include "recording/shown_argument.h"
#include "room_client/room_connection.h"
#include "room_client/room_roster.h"
#include "services/screen_size.h"

namespace {

constexpr std::chrono::seconds WelcomeWait{10};
constexpr std::int64_t StatsEveryMicros = 1'000'000;

// "4.0 s": the real time from `start` to `now`.
std::string Seconds(const NetworkStats& now, const NetworkStats& start) {
  // Whole tenths, cut and not rounded: 4,090,000 microseconds give 40 tenths, shown as "4.0 s".
  const std::int64_t tenths = (now.AtMicros - start.AtMicros) / 100'000;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

}  // namespace

OnlineRun RunOnline(const RunnerArguments& arguments, std::vector<ScriptedKey> keys,
                    std::ostream& out, std::ostream& err) {
  OnlineRun run;
  const bool quick = !arguments.QuickUrl.empty();
  const bool hosting = !arguments.HostUrl.empty();
  // ParseArguments lets at most one URL through, so with neither --quick nor --host this is the
  // --join one.
  const std::string& url = quick     ? arguments.QuickUrl
                           : hosting ? arguments.HostUrl
                                     : arguments.JoinUrl;
  const char* option = quick ? "--quick" : hosting ? "--host" : "--join";
  std::string problem;
  const auto address = ParseRoomAddress(url, problem);
  if (!address) {
    run.Problem =
        std::string(option) + " takes a server's address, not " + Shown(url) + ": " + problem;
    return run;
  }
  RoomRequest request{quick ? RoomOp::Quick : RoomOp::Host, {}};
  // Only joining needs a room code in the address; the other two send a request that names no
  // room.
  if (!hosting && !quick) {
    if (address->Room.empty()) {
      run.Problem = "--join takes an invite link, URL?room=CODE, not " + Shown(url);
      return run;
    }
    request = JoinRequest(*address, arguments.Watch);
  }
  auto connection = RoomConnection::Open(*address, request, WelcomeWait, problem);
  if (!connection) {
    run.Problem = "cannot take a place in the room at " + Shown(url) + ": " + problem;
    return run;
  }
  if (arguments.RoomBackWithinMs) {
    connection->TryAgainFor(std::chrono::milliseconds(*arguments.RoomBackWithinMs));
  }
  // Copied, because the connection is moved into the peer below while the welcome is still used.
  const RoomNotice welcome = connection->Welcome();
  // A quick match's every member says where it sits: the host's line is the room's invite.
  if (hosting || quick) out << InviteLink(*address, welcome) << std::endl;

  OnlineOptions options;
  options.Seat = welcome.Seat;
  options.LogMessages = welcome.Log;
  for (const int seat : welcome.Seats) {
    // The own seat is left out: SeatsPresent lists only the others.
    if (seat != welcome.Seat) options.SeatsPresent.push_back(seat);
  }
  // Only the host picks a seed; elsewhere it stays unset, and the room's seed is asked of the game
  // at the end.
  if (welcome.Seat == HostSeat) options.Seed = arguments.Options.Seed.value_or(PackedTimeOfDay());
  options.QuickStart = quick;
  options.Delay = arguments.Delay;
  options.EmptySeats = EmptySeatsChoiceOf(arguments.EmptySeats);
  options.MakeBot = MakeComputerPlayer;
  // Declared before the game, which writes to it through a pointer, so it is destroyed after it.
  KeptLines recording;
  options.Recorder = &recording;
  // A stop ends the game where it is, so that the outputs are still written.
  CatchStopSignals();
  RoomPeer peer(std::move(connection), *address, arguments.Udp, std::move(keys),
                arguments.Options.UntilMs);
  // Arrivals are said as the game says departures; the seats themselves are the window's line.
  RoomRoster roster(peer, options.Seat, options.SeatsPresent,
                    [&peer](const std::string&, const std::string& arrived) { peer.Say(arrived); });
  OnlineGame game(peer, roster, options);
  const NetworkStats start = game.NetworkStatsNow();
  NetworkStats last = start;
  if (arguments.Stats) {
    peer.ReportEach(StatsEveryMicros, [&] {
      // Each line covers the time since the previous one, so `last` moves on; the closing line
      // compares with `start` and covers the whole run.
      const NetworkStats now = game.NetworkStatsNow();
      err << "orvan-headless: "
          << StatsLine("at " + Seconds(now, start), now, RatesBetween(last, now)) << std::endl;
      last = now;
    });
  }
  run.Outcome.ExitCode = game.Run();
  // Without a value from the peer, How keeps its default, ProgramEnded.
  if (peer.Left()) run.Outcome.How = *peer.Left();
  if (arguments.Stats) {
    const NetworkStats end = game.NetworkStatsNow();
    err << "orvan-headless: "
        << StatsLine("over " + Seconds(end, start), end, RatesBetween(start, end)) << std::endl;
  }
  run.Outcome.TimeMs = game.NowMicros() / 1000;
  run.Outcome.Screen = peer.LastScreen();
  run.Failure = game.Failure() ? OnlineLine(*game.Failure()) : "";
  run.FailureDetails = game.FailureDetails();
  run.Played = true;
  // Uses the fixed screen size, since a room takes no --size, and seed 0 when the game knows no
  // room seed.
  const std::string text =
      RecordingHeader(game.RoomSeed().value_or(0), ScreenWidth, ScreenHeight) + recording.Lines();
  run.Recording.assign(text.begin(), text.end());
  return run;
}
