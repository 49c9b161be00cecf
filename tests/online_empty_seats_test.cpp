// A room whose game has more players than members: the seats nobody holds are played by the
// computer on every machine, or, as the host chose, the player count follows the seats held.
// The oracles: every machine ends on the same game, the recording replayed offline without any
// computer player ends there too, and the keys it holds show who steered.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bots/position.h"
#include "game/controls.h"
#include "menu/main_menu.h"
#include "recording/key_script.h"
#include "services/rounding_and_case.h"
#include "state/game_state_fields.h"
#include "support/headless_run_helper.h"
#include "support/room_simulation.h"

namespace {

constexpr std::uint32_t Seed = 5150;

// The host sets three players and a fast game and starts it; its guests steer now and then;
// the host leaves the game (Esc, or Enter at a result) and quits.
std::vector<SimulatedPeer> RoomOf(const std::vector<int>& seats, EmptySeatsChoice choice) {
  std::vector<SimulatedPeer> peers;
  for (const int seat : seats) {
    SimulatedPeer peer;
    peer.Seat = seat;
    peer.Keys = Typing(1500 + 97 * seat, 430, seat == 2 ? "qeqdaz" : "iuojlm");
    peers.push_back(peer);
  }
  std::vector<PlayerKey>& host = peers[0].Keys;
  host = Typing(100, 10, "++" + std::string(20, '*'));
  for (const auto& key : Typing(700, 100, "s ")) host.push_back(key);
  for (const auto& key : Typing(1200, 300, "8969")) host.push_back(key);
  for (const auto& key : Typing(9000, 1000, "\x1b\rq")) host.push_back(key);
  peers[0].EmptySeats = choice;
  return peers;
}

struct Offline {
  ScriptRun Run;
  std::vector<ScriptedKey> Keys;
};

Offline ReplayWithoutBots(const std::string& recording) {
  std::istringstream input(recording);
  std::string error;
  const auto script = ParseScript(input, error);
  EXPECT_TRUE(script) << error;
  return {RunScript(recording, {.Seed = Seed, .UntilMs = script->EndMs}), script->Keys};
}

// How many steering keys of `player` the recording holds (but the menu's quitting key, which is
// one of player 2's too).
int SteeringKeysOf(const std::vector<ScriptedKey>& keys, int player) {
  return static_cast<int>(std::count_if(keys.begin(), keys.end(), [player](const ScriptedKey& key) {
    const char typed = static_cast<char>(UpCase(key.Char));
    return key.Type == ScriptedKey::Kind::Character && typed != QuitKey &&
           std::any_of(Clockwise.begin(), Clockwise.end(),
                       [&](char heading) { return typed == SteeringKey(player, heading); });
  }));
}

// The room ended alike everywhere and as its recording replays offline; what that replay ran.
Offline ExpectOneGame(const RoomResult& room, const std::string& what) {
  EXPECT_FALSE(room.TimedOut) << what;
  const PeerResult& host = room.Peers[0];
  for (const PeerResult& peer : room.Peers) {
    EXPECT_EQ(peer.ExitCode, 0) << what << " " << peer.Failure;
    EXPECT_EQ(peer.Recording, host.Recording) << what;
    EXPECT_EQ(peer.Screen.Pixels, host.Screen.Pixels) << what;
    EXPECT_EQ(DifferingFields(peer.Final, host.Final), std::vector<const char*>{}) << what;
  }
  Offline offline = ReplayWithoutBots(host.Recording);
  EXPECT_EQ(offline.Run.Outcome.ExitCode, 0) << what;
  EXPECT_EQ(offline.Run.Screen.Pixels, host.Screen.Pixels) << what;
  EXPECT_EQ(DifferingFields(offline.Run.Final, host.Final), std::vector<const char*>{}) << what;
  return offline;
}

// Two members, three players: the computer steers player 3 on both machines, also where
// machines go back for late keys.
TEST(EmptySeats, TheComputerPlaysTheSeatNobodyHoldsAlikeOnEveryMachine) {
  // Each link with a level of its own: every level is asked alike on every machine.
  const std::pair<LinkConditions, int> links[] = {
      {{"perfect"}, 0},
      {{"50 ms, relay, 5% loss", 50'000, 10'000, 5, 0, true}, 1},
      {{"125 ms, lossy, 10% loss, 5% twice", 125'000, 25'000, 10, 5, false}, 2},
  };
  for (const auto& [link, level] : links) {
    const std::string what = std::string(link.Name) + ", level " + std::to_string(level);
    const RoomResult room = SimulateRoom(RoomOf({1, 2}, {true, level}), link, Seed, 11);
    const Offline offline = ExpectOneGame(room, what);
    EXPECT_EQ(offline.Run.Final.PlayerCount, 3) << what;
    EXPECT_GT(SteeringKeysOf(offline.Keys, 3), 0) << what << ": the computer steered";
    EXPECT_GT(SteeringKeysOf(offline.Keys, 2), 0) << what << ": the guest steered";
    // Each member is told, beside the screen, whom the computer plays.
    for (const PeerResult& peer : room.Peers) {
      EXPECT_TRUE(std::any_of(peer.Said.begin(), peer.Said.end(),
                              [](const std::string& line) {
                                return line.starts_with("Hrajes jako hrac ") &&
                                       line.ends_with(". Pocitac hraje za hrace 3.");
                              }))
          << what << ": " << ::testing::PrintToString(peer.Said);
    }
    if (link.DelayMicros > 0) {
      EXPECT_GT(room.Peers[0].Stats.Rollbacks + room.Peers[1].Stats.Rollbacks, 0) << what;
    }
  }
}

// A game of only the seats held: the host's machine types the menu's player count down (or up)
// to the highest seat held; a seat below it that nobody holds still gets a computer player.
TEST(EmptySeats, WithoutComputersThePlayerCountFollowsTheSeatsHeld) {
  struct Case {
    std::vector<int> Seats;
    int Players;
    bool ComputerPlaysTwo;
  };
  const Case cases[] = {{{1}, 1, false}, {{1, 2}, 2, false}, {{1, 3}, 3, true}};
  const LinkConditions link{"20 ms", 20'000, 5'000};
  for (const Case& c : cases) {
    const std::string what = "seats held: " + ::testing::PrintToString(c.Seats);
    const RoomResult room = SimulateRoom(RoomOf(c.Seats, {false, 2}), link, Seed, 5);
    const Offline offline = ExpectOneGame(room, what);
    EXPECT_EQ(offline.Run.Final.PlayerCount, c.Players) << what;
    EXPECT_EQ(SteeringKeysOf(offline.Keys, 2) > 0, c.Players >= 2) << what;
    if (c.ComputerPlaysTwo) {
      EXPECT_GT(SteeringKeysOf(offline.Keys, 2), 2) << what;
    }
  }
}

// A quick match's host starts the first game by itself: three players, the computer in the empty
// seats, its start key 7 s after the last arrival and its first tick, past the colour screen,
// at 10 s (QuickStartAfter).
TEST(EmptySeats, AQuickMatchsHostStartsTheGameTenSecondsAfterTheLastArrival) {
  struct Case {
    std::int64_t GuestArrivesMs;  // 0: nobody comes
    std::int64_t StartsAtMs;
  };
  for (const Case c : {Case{0, 7'000}, Case{4'000, 11'000}}) {
    const std::string what = "guest at " + std::to_string(c.GuestArrivesMs) + " ms";
    std::vector<SimulatedPeer> peers(c.GuestArrivesMs > 0 ? 2 : 1);
    peers[0].QuickStart = true;
    peers[0].Keys = Typing(c.StartsAtMs + 8'000, 1'000, "\x1b\rq");
    if (c.GuestArrivesMs > 0) {
      peers[1].Seat = 2;
      peers[1].JoinMicros = c.GuestArrivesMs * 1000;
    }
    const RoomResult room = SimulateRoom(peers, {"20 ms", 20'000, 5'000}, Seed, 3);
    const Offline offline = ExpectOneGame(room, what);
    EXPECT_EQ(offline.Run.Final.PlayerCount, 3) << what;
    const auto start = std::find_if(offline.Keys.begin(), offline.Keys.end(),
                                    [](const ScriptedKey& key) { return key.Char == 's'; });
    ASSERT_NE(start, offline.Keys.end()) << what << ": the game never started";
    // The game's clock stands still in the menu: the wait the start key ended tells when.
    std::int64_t startedMicros = -1;
    std::int64_t playedMicros = -1;  // the colour screen's wait ended
    for (const WaitSeen& wait : room.Peers[0].Waits) {
      if (wait.AtMs < start->AtMs) startedMicros = wait.ToMicros;
      if (wait.AtMs >= start->AtMs && playedMicros < 0) playedMicros = wait.ToMicros;
    }
    EXPECT_GE(startedMicros, c.StartsAtMs * 1000) << what;
    EXPECT_LT(startedMicros, (c.StartsAtMs + 500) * 1000) << what;
    EXPECT_GE(playedMicros, (c.StartsAtMs + 3'000) * 1000) << what;
    EXPECT_LT(playedMicros, (c.StartsAtMs + 3'500) * 1000) << what;
    EXPECT_GT(SteeringKeysOf(offline.Keys, 3), 2) << what << ": the computer steered";
    EXPECT_EQ(SteeringKeysOf(offline.Keys, 2) > 2, c.GuestArrivesMs == 0) << what;
  }
}

}  // namespace
