// Whole games played online by two and three machines over simulated links: every machine ends
// on the same screen and state, each writes the same recording, and that recording replayed
// offline on the headless runner ends there too. The number of times each machine went back
// for a late key is reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "backends/headless/headless_run.h"
#include "program/program.h"
#include "recording/key_script.h"
#include "services/exit_codes.h"
#include "state/game_state_fields.h"
#include "support/room_simulation.h"

namespace {

constexpr std::uint32_t GameSeed = 4242;

// A player's keys in play: turns and colour changes from every block, at random moments.
std::vector<PlayerKey> Steering(std::uint32_t seed, std::int64_t fromMs, std::int64_t toMs,
                                const std::string& keys = "789461238qweadzxcuiojlnm,+-tr[p") {
  std::mt19937 random(seed);
  std::vector<PlayerKey> typed;
  for (std::int64_t ms = fromMs; ms < toMs; ms += 40 + static_cast<std::int64_t>(random() % 200)) {
    typed.push_back(
        {ms * 1000, PcKey::Character(static_cast<std::uint8_t>(keys[random() % keys.size()]))});
  }
  return typed;
}

// The host sets up the players and a fast game, starts it, and at the end leaves it (Esc
// if it still runs, Enter after a result) and quits; everyone steers meanwhile.
std::vector<SimulatedPeer> Room(int players) {
  std::vector<SimulatedPeer> peers(static_cast<std::size_t>(players));
  for (int i = 0; i < players; ++i) peers[i].Seat = i + 1;
  auto& host = peers[0].Keys;
  const std::string menu = std::string(players - 1, '+') + std::string(20, '*');  // 10 ms a tick
  host = Typing(100, 10, menu);
  for (const auto& key : Typing(700, 100, "s ")) host.push_back(key);
  for (int i = 0; i < players; ++i) {
    for (const auto& key : Steering(100 + i, 1000, 6000)) peers[i].Keys.push_back(key);
  }
  for (const auto& key : Typing(9000, 1000, "\x1b\rq")) host.push_back(key);
  std::sort(host.begin(), host.end(),
            [](const PlayerKey& a, const PlayerKey& b) { return a.AtMicros < b.AtMicros; });
  return peers;
}

// True when a key of `block` (letters as typed, lower case) reached the program.
bool TypesInPlay(const std::string& recording, const std::string& block) {
  for (char key : block) {
    if (recording.find(" " + std::to_string(static_cast<int>(key)) + "\n") != std::string::npos) {
      return true;
    }
  }
  return false;
}

struct Replayed {
  RunOutcome Outcome;
  GameState Final;
};

int FreshProgram() {
  State = GameState{};
  return RunProgram();
}

Replayed ReplayHeadless(const std::string& recording) {
  std::istringstream input(recording);
  std::string error;
  const auto script = ParseScript(input, error);
  EXPECT_TRUE(script) << error;
  HeadlessOptions options;
  options.Seed = GameSeed;
  options.Keys = script->Keys;
  options.UntilMs = script->EndMs;
  Replayed replayed;
  replayed.Outcome = RunHeadless(options, FreshProgram);
  replayed.Final = State;
  return replayed;
}

void ExpectSameGame(const GameState& a, const GameState& b, const std::string& what) {
  EXPECT_EQ(DifferingFields(a, b), std::vector<const char*>{}) << what;
}

// A wait for a key that every machine sits in is final on each once the others' messages
// could have come: a machine that stays in it knows every other is past its moment, so its
// screen is the room's and the keys up to it are in its recording. Long: many times the link's
// slowest delivery, a message lost and sent again included.
void ExpectLongWaitsFinal(const RoomResult& room, const LinkConditions& link,
                          const std::string& what) {
  const std::int64_t longMicros = 8 * (link.DelayMicros + link.JitterMicros) + 200'000;
  for (std::size_t i = 0; i < room.Peers.size(); ++i) {
    for (const WaitSeen& wait : room.Peers[i].Waits) {
      if (wait.ToMicros - wait.FromMicros < longMicros) continue;
      EXPECT_TRUE(wait.Final) << what << ": machine " << i + 1 << "'s wait at " << wait.AtMs
                              << " ms, from " << wait.FromMicros / 1000 << " to "
                              << wait.ToMicros / 1000 << " ms, never final";
    }
  }
}

class OnlineRoom : public ::testing::TestWithParam<LinkConditions> {};

TEST_P(OnlineRoom, EveryMachineEndsOnTheGameItsRecordingReplaysOffline) {
  const LinkConditions link = GetParam();
  for (int players : {2, 3}) {
    const std::string what = std::string(link.Name) + ", " + std::to_string(players) + " players";
    const RoomResult room = SimulateRoom(Room(players), link, GameSeed, 7);
    ASSERT_FALSE(room.TimedOut) << what;
    const PeerResult& host = room.Peers[0];
    ASSERT_NE(host.Recording.find(" 115\n"), std::string::npos) << what << ": the game started";
    EXPECT_TRUE(TypesInPlay(host.Recording, "qweadzxctr")) << what << ": player 2 steered";
    for (const PeerResult& peer : room.Peers) {
      EXPECT_EQ(peer.ExitCode, 0) << what << " " << peer.Failure;
      EXPECT_EQ(peer.Recording, host.Recording) << what;
      EXPECT_EQ(peer.Screen.Pixels, host.Screen.Pixels) << what;
      ExpectSameGame(peer.Final, host.Final, what);
    }
    ExpectLongWaitsFinal(room, link, what);
    const Replayed offline = ReplayHeadless(host.Recording);
    EXPECT_EQ(offline.Outcome.ExitCode, 0) << what;
    EXPECT_EQ(offline.Outcome.Screen.Pixels, host.Screen.Pixels) << what;
    ExpectSameGame(offline.Final, host.Final, what);
    std::string rollbacks;
    for (const PeerResult& peer : room.Peers) {
      rollbacks += " " + std::to_string(peer.Stats.Rollbacks);
    }
    std::printf("%s: rollbacks per machine:%s\n", what.c_str(), rollbacks.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Links, OnlineRoom,
    ::testing::Values(
        LinkConditions{"perfect"}, LinkConditions{"20 ms", 20'000, 5'000},
        LinkConditions{"50 ms, relay, 5% loss", 50'000, 10'000, 5, 0, true},
        LinkConditions{"50 ms, lossy, 5% loss", 50'000, 10'000, 5, 0, false},
        LinkConditions{"125 ms, lossy, 10% loss, 5% twice", 125'000, 25'000, 10, 5, false},
        LinkConditions{"125 ms, relay, 10% loss", 125'000, 25'000, 10, 0, true},
        LinkConditions{"20 ms, again 150 ms later, 5% loss", 20'000, 5'000, 5, 0, false, 150'000}),
    [](const ::testing::TestParamInfo<LinkConditions>& info) {
      std::string name;
      for (const char* c = info.param.Name; *c != 0; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

}  // namespace

namespace {

// How many of the moments a machine showed in play, from `fromMs` on, came more than two ticks
// after the one before: a screen that jumps rather than moves.
int JumpsShown(const PeerResult& peer, std::int64_t fromMs, std::int64_t tickMs) {
  int jumps = 0;
  for (std::size_t i = 1; i < peer.ShownInPlayMs.size(); ++i) {
    if (peer.ShownInPlayMs[i - 1] < fromMs) continue;
    if (peer.ShownInPlayMs[i] - peer.ShownInPlayMs[i - 1] > 2 * tickMs) ++jumps;
  }
  return jumps;
}

// A watcher who comes in mid-game reads the keys kept so far, catches up and ends on the same
// game; a guest who comes in while the host is still in the menu takes its seat and plays.
TEST(OnlineRoom, LateWatchersAndGuestsEndOnTheSameGame) {
  const LinkConditions link{"50 ms, relay", 50'000, 10'000, 2, 0, true};
  std::vector<SimulatedPeer> peers = Room(3);
  peers[2].JoinMicros = 50'000;  // before the host's first key
  SimulatedPeer watcher;
  watcher.Seat = WatcherSeat;
  watcher.JoinMicros = 3'000'000;            // mid-game
  watcher.Keys = Steering(9, 3'000, 6'000);  // a watcher types nothing into the game
  peers.push_back(watcher);
  const RoomResult room = SimulateRoom(peers, link, GameSeed, 11);
  ASSERT_FALSE(room.TimedOut);
  const PeerResult& host = room.Peers[0];
  EXPECT_EQ(host.Final.PlayerCount, 3);
  for (const PeerResult& peer : room.Peers) {
    EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
    EXPECT_EQ(peer.Recording, host.Recording);
    EXPECT_EQ(peer.Screen.Pixels, host.Screen.Pixels);
    ExpectSameGame(peer.Final, host.Final, "seat " + std::to_string(&peer - room.Peers.data()));
  }
}

// A watcher shows a quiet game (nobody steers: the players' messages come a tenth of a second
// apart) moving a tick at a time, as the players see it, not in jumps from one of their messages
// to the next.
TEST(OnlineRoom, AWatcherShowsAQuietGameATickAtATime) {
  std::vector<SimulatedPeer> peers(2);
  peers[0].Keys = Typing(100, 100, "+s ");  // two players at the default speed
  for (const auto& key : Typing(20'000, 1000, "\rq")) peers[0].Keys.push_back(key);  // long over
  peers[1].Seat = 2;
  SimulatedPeer watcher;
  watcher.Seat = WatcherSeat;
  watcher.JoinMicros = 600'000;  // the game has begun
  peers.push_back(watcher);
  const RoomResult room =
      SimulateRoom(peers, LinkConditions{"50 ms", 50'000, 10'000}, GameSeed, 13, 30'000'000);
  ASSERT_FALSE(room.TimedOut);
  const PeerResult& host = room.Peers[0];
  const PeerResult& watching = room.Peers[2];
  ASSERT_GT(host.ShownInPlayMs.size(), 50u) << "the game ran";
  EXPECT_EQ(watching.Screen.Pixels, host.Screen.Pixels);
  // From about a second after the watcher came, caught up by then, to the game's end.
  const std::int64_t fromMs = 1500;
  const std::int64_t tickMs = host.Final.TickDelay;
  EXPECT_GT(host.ShownInPlayMs.back(), fromMs + 1000) << "the game ran on after the watcher came";
  EXPECT_LE(JumpsShown(watching, fromMs, tickMs), JumpsShown(host, fromMs, tickMs) + 3)
      << "host " << JumpsShown(host, fromMs, tickMs) << ", watcher "
      << JumpsShown(watching, fromMs, tickMs);
}

// A host alone in its room has nobody to wait for, yet plays in real time: its turn typed 800 ms
// into the game enters the keyboard then, not after the game has run to its end in no time.
TEST(OnlineRoom, AHostAloneKeepsRealTime) {
  SimulatedPeer host;
  host.Keys = Typing(700, 100, "s ");
  host.Keys.push_back({1'600'000, PcKey::Character('8')});
  for (const auto& key : Typing(2600, 1000, "\x1b\rq")) host.Keys.push_back(key);
  const RoomResult room = SimulateRoom({host}, LinkConditions{}, GameSeed, 5);
  ASSERT_FALSE(room.TimedOut);
  const PeerResult& alone = room.Peers[0];
  EXPECT_EQ(alone.ExitCode, 0) << alone.Failure;
  std::istringstream lines(alone.Recording);
  std::int64_t startMs = -1;  // the space that leaves the colour screen
  std::int64_t turnMs = -1;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::int64_t ms = 0;
    int code = 0;
    if (!(words >> ms >> code)) continue;
    if (code == ' ') startMs = ms;
    if (code == '8') turnMs = ms;
  }
  // Typed 800 ms of real time after the space, it enters at the tick after: 30 ms a tick at
  // the menu's speed.
  EXPECT_GE(turnMs, startMs + 800) << alone.Recording;
  EXPECT_LE(turnMs, startMs + 800 + 30) << alone.Recording;
}

// A player who leaves mid-game (Ctrl-Break ends its program) steers no more; the others play the
// game on to its end alike and are told. A guest gone, the host goes on to the menu and quits as
// usual; the host gone, the room ends for all where only the host could go on: the result.
TEST(OnlineRoom, APlayerLeavingMidGameLeavesTheOthersOnOneGame) {
  struct Case {
    int Leaving;          // seat
    std::string Said;     // by every machine that stays
    std::string Failure;  // why the survivors' program stopped, if not by itself
  };
  const Case cases[] = {
      {3, "Hrac 3 odpojen.", ""},
      {HostSeat, "Hostitel odesel: hra dobehne bez nej.", "Hostitel odesel: hra skoncila."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seat " + std::to_string(c.Leaving) + " leaves");
    std::vector<SimulatedPeer> peers = Room(3);
    auto& keys = peers[c.Leaving - 1].Keys;
    std::erase_if(keys, [](const PlayerKey& key) { return key.AtMicros >= 3'000'000; });
    keys.push_back({3'000'000, {}, true});
    const RoomResult room =
        SimulateRoom(peers, LinkConditions{"40 ms", 40'000, 10'000}, GameSeed, 21);
    ASSERT_FALSE(room.TimedOut);
    EXPECT_EQ(room.Peers[c.Leaving - 1].ExitCode, CtrlBreakExitCode);
    const PeerResult* first = nullptr;
    for (const PeerResult& peer : room.Peers) {
      if (&peer == &room.Peers[c.Leaving - 1]) continue;
      EXPECT_EQ(peer.ExitCode, QuitExitCode) << peer.Failure;
      EXPECT_EQ(peer.Failure, c.Failure);
      EXPECT_NE(std::find(peer.Said.begin(), peer.Said.end(), c.Said), peer.Said.end());
      if (first == nullptr) {
        first = &peer;
        // The stayers' recording replays offline to their screen: nothing came after the
        // leaver's last key but what everyone had.
        const Replayed offline = ReplayHeadless(peer.Recording);
        EXPECT_EQ(offline.Outcome.Screen.Pixels, peer.Screen.Pixels);
        ExpectSameGame(offline.Final, peer.Final, "offline");
        continue;
      }
      EXPECT_EQ(peer.Recording, first->Recording);
      EXPECT_EQ(peer.Screen.Pixels, first->Screen.Pixels);
      ExpectSameGame(peer.Final, first->Final, "the other who stayed");
    }
  }
}

// The recording's lines up to `throughMs` (its keys, without its end).
std::string RecordedThrough(const std::string& recording, std::int64_t throughMs) {
  std::istringstream lines(recording);
  std::string through;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("end") == std::string::npos && std::atoll(line.c_str()) <= throughMs) {
      through += line + "\n";
    }
  }
  return through;
}

// A machine that loses the server shows no play the others may never have seen: it goes back
// to the last moment every machine was sure of, ends there saying so, and keeps its recording
// up to there, which replays offline to its last screen; the others' game, replayed to that
// moment, shows the same. They are told it left and end the room as usual, alike. Told at once
// in play or on the result, or in the game after its tries to take the seat again, while it
// held for the others it no longer heard; over a lossy link its own last keys may never have
// reached them.
TEST(OnlineRoom, AMachineThatLosesTheServerStopsWhereAllMachinesWereSure) {
  struct Case {
    LinkConditions Link;
    std::int64_t LosesMicros;
    std::int64_t ToldAfterMicros;
    bool InPlay;  // it had played on past that moment, and went back
  };
  for (const Case& c : {Case{{"30 ms", 30'000, 5'000}, 3'000'000, 0, false},
                        Case{{"30 ms", 30'000, 5'000}, 1'500'000, 0, true},
                        Case{{"30 ms", 30'000, 5'000}, 1'200'000, 3'000'000, true},
                        Case{{"lossy", 30'000, 5'000, 10, 0, false}, 1'500'000, 0, true}}) {
    SCOPED_TRACE(std::string(c.Link.Name) + ", lost at " + std::to_string(c.LosesMicros) +
                 " us, told " + std::to_string(c.ToldAfterMicros) + " us later");
    std::vector<SimulatedPeer> peers = Room(3);
    peers[2].LosesServerMicros = c.LosesMicros;
    peers[2].LostToldAfterMicros = c.ToldAfterMicros;
    const RoomResult room = SimulateRoom(peers, c.Link, GameSeed, 4);
    ASSERT_FALSE(room.TimedOut);
    const PeerResult& lost = room.Peers[2];
    const PeerResult& host = room.Peers[0];
    EXPECT_EQ(lost.ExitCode, QuitExitCode);
    EXPECT_EQ(lost.Failure, "Spojeni se serverem ztraceno: hra skoncila.");
    ASSERT_FALSE(lost.ShownInPlayMs.empty());
    if (c.InPlay) {
      EXPECT_GT(lost.ShownInPlayMs.back(), lost.EndMs);
    }
    const Replayed own = ReplayHeadless(lost.Recording);
    EXPECT_EQ(own.Outcome.Screen.Pixels, lost.Screen.Pixels)
        << "its recording replays offline to its last screen";
    EXPECT_EQ(RecordedThrough(lost.Recording, lost.EndMs),
              RecordedThrough(host.Recording, lost.EndMs))
        << "it kept the room's keys up to there, and no others";
    const Replayed roomThen = ReplayHeadless(RecordedThrough(host.Recording, lost.EndMs) +
                                             std::to_string(lost.EndMs) + " end\n");
    EXPECT_EQ(roomThen.Outcome.Screen.Pixels, lost.Screen.Pixels)
        << "the room's game showed the same at that moment";
    ExpectSameGame(roomThen.Final, lost.Final, "the room's game then");
    for (const PeerResult* stayed : {&room.Peers[0], &room.Peers[1]}) {
      EXPECT_EQ(stayed->ExitCode, QuitExitCode) << stayed->Failure;
      EXPECT_EQ(stayed->Failure, "");
      EXPECT_NE(std::find(stayed->Said.begin(), stayed->Said.end(), "Hrac 3 odpojen."),
                stayed->Said.end());
    }
    EXPECT_EQ(room.Peers[0].Recording, room.Peers[1].Recording);
    EXPECT_EQ(room.Peers[0].Screen.Pixels, room.Peers[1].Screen.Pixels);
    EXPECT_EQ(ReplayHeadless(room.Peers[0].Recording).Outcome.Screen.Pixels,
              room.Peers[0].Screen.Pixels);
  }
}

// An input delay trades going back for latency: with own keys entering later than the others'
// messages take to come, the machines go back far less, and still end on one game. Fixed or
// measured from the round trip alike.
TEST(OnlineRoom, AnInputDelayLongerThanTheLinkSparesGoingBack) {
  const LinkConditions link{"50 ms", 50'000, 10'000};
  const auto rollbacks = [&](std::int64_t delayMs, bool automatic) {
    std::vector<SimulatedPeer> peers = Room(3);
    for (SimulatedPeer& peer : peers) {
      peer.Delay = {delayMs, automatic};
    }
    const RoomResult room = SimulateRoom(peers, link, GameSeed, 8);
    EXPECT_FALSE(room.TimedOut);
    int total = 0;
    for (const PeerResult& peer : room.Peers) {
      EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
      EXPECT_EQ(peer.Recording, room.Peers[0].Recording);
      EXPECT_EQ(peer.Screen.Pixels, room.Peers[0].Screen.Pixels);
      total += peer.Stats.Rollbacks;
    }
    EXPECT_EQ(ReplayHeadless(room.Peers[0].Recording).Outcome.Screen.Pixels,
              room.Peers[0].Screen.Pixels);
    return total;
  };
  const int none = rollbacks(0, false);
  const int fixed = rollbacks(100, false);
  const int measured = rollbacks(0, true);
  std::printf("rollbacks in all: no delay %d, 100 ms %d, auto %d\n", none, fixed, measured);
  EXPECT_LT(fixed * 4, none);
  EXPECT_LT(measured * 4, none);
}

// Machines with nothing new to say keep quiet: over the relay, with nobody steering, each sends
// a message a tenth of a second (and soon after each of the host's few keys, a wait begun or
// ended), not one a tick, nor one a tick in play to carry its digests. Where the relay loses
// messages (TCP sends them again, a round trip late), a message a tick again, so that the
// lost ones are sent again soon and the others do not hold. Their games stay one.
TEST(OnlineRoom, MachinesWithNothingToSayKeepQuietUnlessTheRelayLosesMessages) {
  constexpr std::int64_t QuitMs = 10'000;  // the host's last key, where every program ends
  struct Case {
    LinkConditions Link;
    int AtLeast, AtMost;  // messages a machine sends, up to the host's last key and a little on
  };
  for (const Case& c : {Case{{"50 ms, relay", 50'000, 10'000}, 0, 12 * QuitMs / 1000},
                        Case{{"50 ms, relay, 5% loss", 50'000, 10'000, 5, 0, true},
                             25 * QuitMs / 1000,
                             40 * QuitMs / 1000}}) {
    std::vector<SimulatedPeer> peers(3);
    for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
    peers[0].Keys = Typing(100, 10, "++");
    for (const auto& key : Typing(700, 100, "s ")) peers[0].Keys.push_back(key);
    for (const auto& key : Typing(QuitMs - 2000, 1000, "\x1b\rq")) peers[0].Keys.push_back(key);
    const RoomResult room = SimulateRoom(peers, c.Link, GameSeed, 13);
    ASSERT_FALSE(room.TimedOut) << c.Link.Name;
    for (const PeerResult& peer : room.Peers) {
      EXPECT_EQ(peer.ExitCode, 0) << c.Link.Name << " " << peer.Failure;
      EXPECT_EQ(peer.Recording, room.Peers[0].Recording) << c.Link.Name;
      std::printf("%s, seat %d: %d messages\n", c.Link.Name,
                  static_cast<int>(&peer - room.Peers.data()) + 1, peer.Stats.PacketsSent);
      EXPECT_GE(peer.Stats.PacketsSent, c.AtLeast) << c.Link.Name;
      EXPECT_LE(peer.Stats.PacketsSent, c.AtMost) << c.Link.Name;
    }
  }
}

// A machine whose game comes apart from the others' (here: its own seed) is caught at the next
// point all have confirmed: the game stops there with a message, the seat and the moment for
// standard error, and the recordings are kept.
TEST(OnlineRoom, AGameThatComesApartStopsWithAMessage) {
  std::vector<SimulatedPeer> peers = Room(2);
  peers[1].OwnSeed = GameSeed + 1;
  const RoomResult room = SimulateRoom(peers, LinkConditions{"20 ms", 20'000}, GameSeed, 3);
  ASSERT_FALSE(room.TimedOut);
  for (const PeerResult& peer : room.Peers) {
    EXPECT_EQ(peer.ExitCode, DesyncExitCode);
    // A line a player understands; the details for standard error.
    EXPECT_EQ(peer.Failure,
              "Hra se na tomto pocitaci rozesla s ostatnimi: zaznam zustava, zalozte novou "
              "mistnost.");
    EXPECT_NE(peer.FailureDetails.find("differs"), std::string::npos) << peer.FailureDetails;
    EXPECT_NE(peer.Recording.find(" end\n"), std::string::npos) << "the recording is kept";
  }
}

}  // namespace

namespace {

// The recorded moment of the first key `code` in a recording's lines, or -1.
std::int64_t RecordedAt(const std::string& recording, int code) {
  std::istringstream lines(recording);
  std::int64_t ms = 0;
  std::string key;
  while (lines >> ms >> key) {
    if (key == std::to_string(code)) return ms;
  }
  return -1;
}

// Machines level with each other keep real time in play, at every speed, as one machine does;
// only one ahead of the others slows. Between two keys a guest types seconds apart, well into
// the game (the host's lead from the start made up by then), its game time runs with real time
// within 1 %: 30, 27 and 50 ms a tick, the messages (one every 30 ms) at every phase of a tick.
// So too when every message comes twice, the second copy long after (a page's data channel and
// the relay): an old copy tells nothing of how far its sender is now.
TEST(OnlineRoom, MachinesLevelWithEachOtherKeepRealTime) {
  struct Speed {
    const char* Name;
    std::string MenuKeys;   // after "++", three players
    std::int64_t SecondMs;  // the guest's second key, while every worm still goes
    LinkConditions Link;
  };
  const LinkConditions relay{"100 +- 20 ms", 100'000, 20'000};
  const LinkConditions twice{"20 ms, again 200 ms later", 20'000, 5'000, 0, 0, false, 200'000};
  for (const Speed& speed : {Speed{"default", "", 8800, relay}, Speed{"faster", "***", 8800, relay},
                             Speed{"slower", std::string(20, '/'), 12800, relay},
                             Speed{"default, every message twice", "", 8800, twice}}) {
    std::vector<SimulatedPeer> peers(3);
    for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
    peers[0].Keys = Typing(100, 10, "++" + speed.MenuKeys);
    for (const auto& key : Typing(700, 100, "s ")) peers[0].Keys.push_back(key);
    constexpr std::int64_t FirstMs = 2800;
    const std::int64_t SecondMs = speed.SecondMs;
    peers[1].Keys = Typing(FirstMs, SecondMs - FirstMs, "wa");
    for (const auto& key : Typing(SecondMs + 200, 1000, "\x1b\rq")) {
      peers[0].Keys.push_back(key);
    }
    const RoomResult room = SimulateRoom(peers, speed.Link, GameSeed, 9);
    ASSERT_FALSE(room.TimedOut) << speed.Name;
    const std::string& recording = room.Peers[0].Recording;
    const std::int64_t first = RecordedAt(recording, 'w');
    const std::int64_t second = RecordedAt(recording, 'a');
    ASSERT_GE(first, 0) << speed.Name << "\n" << recording;
    ASSERT_GE(second, 0) << speed.Name << ": the second turn came in play\n" << recording;
    std::printf("%s speed: game time %lld ms over %lld ms of real time\n", speed.Name,
                static_cast<long long>(second - first), static_cast<long long>(SecondMs - FirstMs));
    EXPECT_GE(static_cast<double>(second - first), 0.99 * (SecondMs - FirstMs)) << speed.Name;
  }
}

// A message that comes twice, the second copy long after (a page's data channel, then the
// relay), measures no longer round trip than the first: the delay measured from it puts a
// guest's keys where the same room over the first way alone puts them.
TEST(OnlineRoom, ALateSecondCopyOfAMessageMeasuresNoLongerRoundTrip) {
  const auto typedAt = [](const LinkConditions& link) {
    std::vector<SimulatedPeer> peers(3);
    for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
    peers[0].Keys = Typing(100, 10, "++");
    for (const auto& key : Typing(700, 100, "s ")) peers[0].Keys.push_back(key);
    peers[1].Keys = Typing(2800, 3000, "wa");
    peers[1].Delay = {0, true};
    for (const auto& key : Typing(6000, 1000, "\x1b\rq")) peers[0].Keys.push_back(key);
    const RoomResult room = SimulateRoom(peers, link, GameSeed, 9);
    EXPECT_FALSE(room.TimedOut) << link.Name;
    return std::make_pair(RecordedAt(room.Peers[0].Recording, 'w'),
                          RecordedAt(room.Peers[0].Recording, 'a'));
  };
  const auto once = typedAt({"10 ms", 10'000, 2'000, 0, 0, false});
  const auto twice = typedAt({"10 ms, again 300 ms later", 10'000, 2'000, 0, 0, false, 300'000});
  std::printf("keys at %lld and %lld ms over one way, %lld and %lld over two\n",
              static_cast<long long>(once.first), static_cast<long long>(once.second),
              static_cast<long long>(twice.first), static_cast<long long>(twice.second));
  ASSERT_GE(once.first, 0);
  ASSERT_GE(once.second, 0);
  // Within a tick and a few milliseconds of jitter.
  EXPECT_NEAR(twice.first, once.first, 35);
  EXPECT_NEAR(twice.second, once.second, 35);
}

}  // namespace

namespace {

// Every key a guest may press, typed by seats 2 and 3 every few milliseconds from `fromMs` to
// `toMs`, the two seats apart by a millisecond or two: in play each becomes the seat's own
// turn or colour change, and seat 2's up-left is the menu's Quit.
void GuestsTyping(std::vector<SimulatedPeer>& peers, std::int64_t fromMs, std::int64_t toMs,
                  std::int64_t stepMs) {
  const std::string keys = "789461238qweadzxcuiojlnm,+-tr[p";
  for (int seat : {2, 3}) {
    std::size_t next = static_cast<std::size_t>(seat);
    for (std::int64_t ms = fromMs + seat - 2; ms < toMs; ms += stepMs) {
      const auto key = static_cast<std::uint8_t>(keys[next++ % keys.size()]);
      peers[seat - 1].Keys.push_back({ms * 1000, PcKey::Character(key)});
    }
  }
}

// A guest's key never reaches the menu, whatever the moment: not typed in the tick the program
// still sleeps after the host's Enter at a result or after an Esc, nor still in the keyboard
// when the Esc is taken. The host ends a game at a result, starts another, ends it with Esc in
// play, then sets the speed and quits, while both guests type every key they have around each
// end; every machine stays in the room to the host's Quit, with the host's settings.
TEST(OnlineRoom, AGuestsKeyAtTheEndOfAGameNeverReachesTheMenu) {
  constexpr std::int64_t EnterMs = 4000;  // a fast game with nobody steering is over by then
  constexpr std::int64_t EscMs = 5400;
  constexpr std::int64_t LastKeysMs = 6800;
  for (const LinkConditions& link :
       {LinkConditions{"perfect"}, LinkConditions{"20 ms", 20'000, 5'000},
        LinkConditions{"50 ms, lossy, 5% loss", 50'000, 10'000, 5, 0, false}}) {
    SCOPED_TRACE(link.Name);
    std::vector<SimulatedPeer> peers(3);
    for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
    auto& host = peers[0].Keys;
    host = Typing(100, 10, "++" + std::string(20, '*'));  // three players, 10 ms a tick
    for (const auto& key : Typing(700, 100, "s ")) host.push_back(key);
    host.push_back({EnterMs * 1000, PcKey::Character('\r')});
    for (const auto& key : Typing(EnterMs + 600, 100, "s ")) host.push_back(key);
    // Enter too, should the guests' turns have ended the game first.
    for (const auto& key : Typing(EscMs, 200, "\x1b\r")) host.push_back(key);
    for (const auto& key : Typing(LastKeysMs, 100, "/q")) host.push_back(key);
    GuestsTyping(peers, EnterMs - 150, EnterMs + 150, 4);
    // Slower around the Esc, so that the keyboard, one key a tick, still takes it in.
    GuestsTyping(peers, EscMs - 150, EscMs + 150, 25);
    const RoomResult room = SimulateRoom(peers, link, GameSeed, 17);
    ASSERT_FALSE(room.TimedOut);
    const PeerResult& first = room.Peers[0];
    // The recording's moments are the game's clock: each wait adds but a millisecond.
    const std::int64_t escAt = RecordedAt(first.Recording, '\x1b');
    EXPECT_GT(escAt, RecordedAt(first.Recording, '\r')) << "the second game ran to the Esc";
    EXPECT_GT(RecordedAt(first.Recording, '/'), escAt)
        << "the room ended before the host's last keys\n"
        << first.Recording;
    for (const PeerResult& peer : room.Peers) {
      EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
      EXPECT_EQ(peer.Recording, first.Recording);
      EXPECT_EQ(peer.Final.PlayerCount, 3);
      EXPECT_EQ(peer.Final.TickDelay, 11) << "10 ms a tick, and the host's one step slower";
    }
    const Replayed offline = ReplayHeadless(first.Recording);
    EXPECT_EQ(offline.Outcome.Screen.Pixels, first.Screen.Pixels);
    ExpectSameGame(offline.Final, first.Final, "offline");
  }
}

}  // namespace

namespace {

// The lines of a recording from the moment `fromMs` on.
std::string RecordedFrom(const std::string& recording, std::int64_t fromMs) {
  std::istringstream lines(recording);
  std::string from;
  for (std::string line; std::getline(lines, line);) {
    if (std::atoll(line.c_str()) >= fromMs) from += line + "\n";
  }
  return from;
}

// Three players at the default speed: with nobody steering the game runs about 8 s; the host
// leaves it (Esc, Enter, Quit) from `leavesMs` on.
std::vector<SimulatedPeer> QuietRoomOfThree(std::int64_t leavesMs) {
  std::vector<SimulatedPeer> peers(3);
  for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
  peers[0].Keys = Typing(100, 10, "++");
  for (const auto& key : Typing(700, 100, "s ")) peers[0].Keys.push_back(key);
  for (const auto& key : Typing(leavesMs, 1000, "\x1b\rq")) peers[0].Keys.push_back(key);
  return peers;
}

// A member that comes back takes its seat and the game goes on with its worm: a new program
// for seat 2 (its first lost the server mid-game) replays the whole log, the keys its seat's
// first program typed included, and steers on; every machine in the room ends on one game,
// which the recording replays offline. It comes back with the seat's token while the server
// still keeps the seat (a page reloaded: nobody is told anything), or to the seat once it was
// given up and the others were told it left. Typing at once, as it plays through the log, its
// keys count only from the present on.
TEST(OnlineRoom, AMemberThatComesBackTakesItsSeatAndTheGameGoesOn) {
  struct Case {
    const char* Name;
    bool WithToken;
    std::int64_t BackMicros;
    LinkConditions Link;
    // From its coming in: a key typed while it still plays through the log does nothing.
    std::int64_t TypesAfterMs = 1500;
    std::int64_t TypesEveryMs = 300;
  };
  for (const Case& c :
       {Case{"token, 30 ms", true, 3'400'000, {"30 ms", 30'000, 5'000}},
        Case{"token, lossy", true, 3'400'000, {"lossy", 30'000, 5'000, 5, 0, false}},
        Case{"seat given up, 30 ms", false, 4'500'000, {"30 ms", 30'000, 5'000}},
        Case{"seat given up, lossy", false, 4'500'000, {"lossy", 30'000, 5'000, 5, 0, false}},
        Case{"token, 30 ms, typing at once", true, 3'400'000, {"30 ms", 30'000, 5'000}, 1, 7},
        Case{"seat given up, 30 ms, typing at once",
             false,
             4'500'000,
             {"30 ms", 30'000, 5'000},
             1,
             7}}) {
    SCOPED_TRACE(c.Name);
    std::vector<SimulatedPeer> peers = QuietRoomOfThree(9500);
    SimulatedPeer& first = peers[1];
    first.Keys = Typing(1500, 300, "trwt");
    first.LosesServerMicros = 3'000'000;
    first.LostToldAfterMicros = 60'000'000;  // it plays on alone, out of the room
    SimulatedPeer back;
    back.Seat = 2;
    back.JoinMicros = c.BackMicros;
    back.RejoinsWithToken = c.WithToken;
    back.Keys = Typing(c.BackMicros / 1000 + c.TypesAfterMs, c.TypesEveryMs,
                       c.TypesEveryMs < 100 ? std::string(250, 'd') : "tdrtrt");
    peers.push_back(back);
    const RoomResult room = SimulateRoom(peers, c.Link, GameSeed, 23);
    const PeerResult& host = room.Peers[0];
    const PeerResult& returned = room.Peers[3];
    for (const PeerResult* peer : {&host, &room.Peers[2], &returned}) {
      EXPECT_EQ(peer->ExitCode, 0) << peer->Failure;
      EXPECT_EQ(peer->Recording, host.Recording);
      EXPECT_EQ(peer->Screen.Pixels, host.Screen.Pixels);
      ExpectSameGame(peer->Final, host.Final, "seat " + std::to_string(peer - room.Peers.data()));
    }
    // The newcomer steered seat 2's worm: its turn came after the first program's last key,
    // typed 2.4 s into the room (the game's clock, from about 0.8 s on, is behind).
    EXPECT_TRUE(TypesInPlay(RecordedFrom(host.Recording, 2000), "d")) << host.Recording;
    const Replayed offline = ReplayHeadless(host.Recording);
    EXPECT_EQ(offline.Outcome.Screen.Pixels, host.Screen.Pixels);
    ExpectSameGame(offline.Final, host.Final, "offline");
  }
}

// A seat taken anew twice within a second (a page reloaded twice): the second newcomer reads,
// in the room's log, the others' keys sent again to the first newcomer, confirming later
// moments, before that one's last keys; it ends on the same game, with every key of the seat.
TEST(OnlineRoom, ASeatTakenTwiceInASecondKeepsTheFirstNewcomersKeys) {
  const LinkConditions lossy{"lossy", 30'000, 5'000, 5, 0, false};
  for (const std::uint32_t linkSeed : {1u, 2u, 3u}) {
    SCOPED_TRACE(linkSeed);
    std::vector<SimulatedPeer> peers(2);
    peers[0].Seat = 1;
    peers[0].Keys = Typing(100, 10, "+");
    for (const auto& key : Typing(700, 100, "s ")) peers[0].Keys.push_back(key);
    for (const auto& key : Typing(9500, 1000, "\x1b\rq")) peers[0].Keys.push_back(key);
    peers[1].Seat = 2;
    peers[1].Keys = Typing(1500, 300, "tr");
    peers[1].LosesServerMicros = 2'500'000;
    peers[1].LostToldAfterMicros = 60'000'000;
    SimulatedPeer second;
    second.Seat = 2;
    second.JoinMicros = 3'000'000;
    second.Keys = Typing(3000, 20, std::string(50, 'd'));
    second.LosesServerMicros = 4'100'000;
    second.LostToldAfterMicros = 60'000'000;
    SimulatedPeer third;
    third.Seat = 2;
    third.JoinMicros = 4'300'000;
    third.Keys = Typing(6000, 300, "rt");
    peers.push_back(second);
    peers.push_back(third);
    const RoomResult room = SimulateRoom(peers, lossy, GameSeed, linkSeed);
    const PeerResult& host = room.Peers[0];
    for (const PeerResult* peer : {&host, &room.Peers[3]}) {
      EXPECT_EQ(peer->ExitCode, 0) << peer->Failure;
      EXPECT_EQ(peer->Recording, host.Recording);
      EXPECT_EQ(peer->Screen.Pixels, host.Screen.Pixels);
    }
  }
}

// A guest whose link drops for 5 s: the others hold briefly, are told it left once the server's
// silence limit is up and play on with its worm going straight; it comes back to the seat the
// server kept, catches up from the log and steers again. What it typed while away (sent into
// nothing) is no one's game, on its own machine too: every machine ends on one game, which the
// recording replays offline.
TEST(OnlineRoom, AGuestAwayForSecondsComesBackToTheSameGame) {
  for (const LinkConditions& link :
       {LinkConditions{"30 ms", 30'000, 5'000}, LinkConditions{"lossy", 30'000, 5'000, 5}}) {
    SCOPED_TRACE(link.Name);
    std::vector<SimulatedPeer> peers = QuietRoomOfThree(14000);
    SimulatedPeer& away = peers[1];
    away.Keys = Typing(1500, 300, "trt");
    for (const auto& key : Typing(3000, 400, "xxxx")) away.Keys.push_back(key);  // while away
    for (const auto& key : Typing(8200, 300, "dtd")) away.Keys.push_back(key);
    away.LosesServerMicros = 2'500'000;
    away.GoneToldAfterMicros = 3'000'000;
    away.BackMicros = 7'500'000;
    const RoomResult room = SimulateRoom(peers, link, GameSeed, 29);
    ASSERT_FALSE(room.TimedOut);
    const PeerResult& host = room.Peers[0];
    for (const PeerResult& peer : room.Peers) {
      EXPECT_EQ(peer.ExitCode, 0) << peer.Failure << peer.FailureDetails;
      EXPECT_EQ(peer.Recording, host.Recording);
      EXPECT_EQ(peer.Screen.Pixels, host.Screen.Pixels);
      ExpectSameGame(peer.Final, host.Final, "seat " + std::to_string(&peer - room.Peers.data()));
    }
    for (const PeerResult* stayed : {&room.Peers[0], &room.Peers[2]}) {
      EXPECT_NE(std::find(stayed->Said.begin(), stayed->Said.end(), "Hrac 2 odpojen."),
                stayed->Said.end());
    }
    EXPECT_FALSE(TypesInPlay(host.Recording, "x")) << host.Recording;
    EXPECT_TRUE(TypesInPlay(host.Recording, "d")) << host.Recording;
    const Replayed offline = ReplayHeadless(host.Recording);
    EXPECT_EQ(offline.Outcome.Screen.Pixels, host.Screen.Pixels);
    ExpectSameGame(offline.Final, host.Final, "offline");
  }
}

}  // namespace

namespace {

// As a game starts, each player is told its seat and its worm's colour; a member whose seat the
// game does not have (seat 3 in a game of two) is told so instead, once, and the room's game is
// the same for it as for the players.
TEST(OnlineRoom, EachMemberIsToldWhatItPlaysAsAndASeatBeyondThePlayersThatItDoesNot) {
  std::vector<SimulatedPeer> peers = Room(2);
  SimulatedPeer third;
  third.Seat = 3;
  third.Keys = Steering(5, 1000, 6000);
  peers.push_back(third);
  const RoomResult room = SimulateRoom(peers, LinkConditions{"20 ms", 20'000, 5'000}, GameSeed, 3);
  ASSERT_FALSE(room.TimedOut);
  const std::string line = "Hrac 3 v teto hre nehraje: hraji jen 2.";
  EXPECT_EQ(std::count(room.Peers[2].Said.begin(), room.Peers[2].Said.end(), line), 1)
      << ::testing::PrintToString(room.Peers[2].Said);
  // The players are told their seat and their worm's colour as the game starts.
  for (const int seat : {1, 2}) {
    const std::vector<std::string>& said = room.Peers[seat - 1].Said;
    const std::string told = "Hrajes jako hrac " + std::to_string(seat) + ", barva: ";
    EXPECT_EQ(std::count_if(said.begin(), said.end(),
                            [&](const std::string& line) { return line.starts_with(told); }),
              1)
        << ::testing::PrintToString(said);
  }
  for (const PeerResult& peer : room.Peers) {
    EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
    EXPECT_EQ(peer.Recording, room.Peers[0].Recording);
    if (&peer != &room.Peers[2]) {
      EXPECT_EQ(std::count(peer.Said.begin(), peer.Said.end(), line), 0);
    }
  }
}

}  // namespace

// A guest's key in a wait does nothing, and the guest is told so once, not silently: once in
// the menu however many keys it types there, once more at the result, never in play nor to the
// host. Both guests type the menu's keys before the host starts the game and Enter at the
// result; the room's game is the host's alone.
TEST(OnlineRoom, AGuestTypingInAWaitIsToldOnceThatTheHostChooses) {
  constexpr std::int64_t EnterMs = 4500;  // a fast game with nobody steering is over by then
  std::vector<SimulatedPeer> peers(3);
  for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
  auto& host = peers[0].Keys;
  host = Typing(100, 10, "++" + std::string(20, '*'));
  for (const auto& key : Typing(700, 100, "s ")) host.push_back(key);
  for (const auto& key : Typing(EnterMs, 500, "\rq")) host.push_back(key);
  for (const int seat : {2, 3}) {
    peers[seat - 1].Keys = Typing(300, 60, "+s/q");
    for (const auto& key : Typing(1500, 300, "wd")) peers[seat - 1].Keys.push_back(key);
    for (const auto& key : Typing(EnterMs - 400, 100, "\r\r\r")) {
      peers[seat - 1].Keys.push_back(key);
    }
  }
  const RoomResult room = SimulateRoom(peers, LinkConditions{"20 ms", 20'000, 5'000}, GameSeed, 5);
  ASSERT_FALSE(room.TimedOut);
  const std::string line = "Tady voli hostitel: hra pokracuje jeho klavesou.";
  for (const int seat : {1, 2, 3}) {
    const std::vector<std::string>& said = room.Peers[seat - 1].Said;
    EXPECT_EQ(std::count(said.begin(), said.end(), line), seat == HostSeat ? 0 : 2)
        << "seat " << seat << ": " << ::testing::PrintToString(said);
  }
  for (const PeerResult& peer : room.Peers) {
    EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
    EXPECT_EQ(peer.Recording, room.Peers[0].Recording);
    EXPECT_EQ(peer.Final.PlayerCount, 3) << "the guests' - never reached the menu";
  }
}

// Beside one member far slower than the others (200 +- 100 ms each way, the others 5-50 ms),
// the fast machines run no further ahead of the slow one's moments than its link needs: none
// stops to wait for it more than now and then, at most two holds a minute of play each (one at
// every game's start, the fault this guards against, is ten). Every machine ends on the same
// game, and the slow one's game time keeps real time between two turns it types a few seconds
// apart, within 1 % as machines level with each other do.
TEST(OnlineRoom, FastMachinesBesideASlowOneSeldomHold) {
  const LinkConditions fast{"5-50 ms", 27'500, 22'500};
  std::vector<SimulatedPeer> peers(3);
  for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
  peers[2].OwnLink = LinkConditions{"200 +- 100 ms", 200'000, 100'000};
  peers[0].Keys = Typing(100, 10, "++");
  // Game after game for a minute: each started, steered by the guests, left with Esc and its
  // result closed; in the first only the slow one turns, twice.
  constexpr std::int64_t GameEveryMs = 6000;
  constexpr std::int64_t FirstTurnMs = 1200;
  constexpr std::int64_t SecondTurnMs = 3200;
  peers[2].Keys = Typing(FirstTurnMs, SecondTurnMs - FirstTurnMs, "ij");
  for (std::int64_t at = 700; at < 60'000; at += GameEveryMs) {
    for (const auto& key : Typing(at, 100, "s ")) peers[0].Keys.push_back(key);
    // Only the guests, only straight turns: none of these keys can reach a menu or a result.
    for (int i = 1; i < 3 && at > 700; ++i) {
      for (const auto& key : Steering(300 + i + at, at + 300, at + 4000, "8462")) {
        peers[i].Keys.push_back(key);
      }
    }
    for (const auto& key : Typing(at + 5200, 300, "\x1b\r")) peers[0].Keys.push_back(key);
  }
  for (const auto& key : Typing(61000, 1000, "q")) peers[0].Keys.push_back(key);
  const RoomResult room = SimulateRoom(peers, fast, GameSeed, 31, 200'000'000);
  ASSERT_FALSE(room.TimedOut);
  const std::string& recording = room.Peers[0].Recording;
  for (const PeerResult& peer : room.Peers) {
    EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
    EXPECT_EQ(peer.Recording, recording);
    ExpectSameGame(peer.Final, room.Peers[0].Final, "the slow one beside the fast");
    // The clock stands in a wait for a key: its game time is the time spent in play.
    const double minutes = static_cast<double>(peer.EndMs) / 60'000.0;
    std::printf("beside a slow one, seat %d: %d holds in %.2f minutes of play, %d goings back\n",
                static_cast<int>(&peer - room.Peers.data()) + 1, peer.Stats.Holds, minutes,
                peer.Stats.Rollbacks);
    EXPECT_GE(minutes, 0.3) << "the games went on";
    EXPECT_LE(peer.Stats.Holds, 2.0 * minutes);
  }
  const std::int64_t first = RecordedAt(recording, 'i');
  const std::int64_t second = RecordedAt(recording, 'j');
  ASSERT_GE(first, 0) << recording;
  ASSERT_GE(second, 0) << recording;
  EXPECT_GE(static_cast<double>(second - first), 0.99 * (SecondTurnMs - FirstTurnMs));
}

// Beside a slow member, game after game, the guests type every key they have in play, seat 2's
// up-left (a `q` once it is the game's) included, and every few milliseconds around each Esc and
// result's Enter, while going back for the slow one's late keys is the rule, often to a point
// where the keyboard still held guests' keys behind an Esc: none reaches a menu or a result, so
// the room plays every game to the host's last keys (a slower speed, then Quit), and its
// recording replays offline to the same game. Several links' draws and typing paces.
TEST(OnlineRoom, GuestsKeysBesideASlowOneNeverReachTheMenu) {
  struct Case {
    std::uint32_t LinkSeed;
    std::int64_t StepMs;
  };
  for (const Case& c : {Case{18, 4}, Case{7, 4}, Case{7, 10}}) {
    SCOPED_TRACE("links " + std::to_string(c.LinkSeed) + ", a key every " +
                 std::to_string(c.StepMs) + " ms");
    const LinkConditions fast{"5-50 ms", 27'500, 22'500};
    std::vector<SimulatedPeer> peers(3);
    for (int i = 0; i < 3; ++i) peers[i].Seat = i + 1;
    peers[2].OwnLink = LinkConditions{"200 +- 100 ms", 200'000, 100'000};
    peers[0].Keys = Typing(100, 10, "++" + std::string(20, '*'));  // three players, 10 ms a tick
    constexpr std::int64_t GameEveryMs = 4000;
    constexpr std::int64_t LastGameMs = 24'000;
    for (std::int64_t at = 700; at < LastGameMs; at += GameEveryMs) {
      for (const auto& key : Typing(at, 100, "s ")) peers[0].Keys.push_back(key);
      for (int i = 1; i < 3; ++i) {
        for (const auto& key : Steering(400 + i + at, at + 300, at + 3900)) {
          peers[i].Keys.push_back(key);
        }
      }
      // Esc, and Enter should the game have ended at a result first.
      for (const auto& key : Typing(at + 3000, 300, "\x1b\r")) peers[0].Keys.push_back(key);
      GuestsTyping(peers, at + 2850, at + 3450, c.StepMs);
    }
    for (const auto& key : Typing(LastGameMs + 500, 500, "/q")) peers[0].Keys.push_back(key);
    for (SimulatedPeer& peer : peers) {
      std::stable_sort(
          peer.Keys.begin(), peer.Keys.end(),
          [](const PlayerKey& a, const PlayerKey& b) { return a.AtMicros < b.AtMicros; });
    }
    const RoomResult room = SimulateRoom(peers, fast, GameSeed, c.LinkSeed, 200'000'000);
    EXPECT_FALSE(room.TimedOut);
    if (room.TimedOut) continue;
    const PeerResult& first = room.Peers[0];
    EXPECT_GE(RecordedAt(first.Recording, '/'), 0) << "the room ended before the host's last keys\n"
                                                   << first.Recording;
    for (const PeerResult& peer : room.Peers) {
      EXPECT_EQ(peer.ExitCode, 0) << peer.Failure;
      EXPECT_EQ(peer.Recording, first.Recording);
      EXPECT_EQ(peer.Final.TickDelay, 11) << "10 ms a tick, and the host's one step slower";
    }
    const Replayed offline = ReplayHeadless(first.Recording);
    EXPECT_EQ(offline.Outcome.Screen.Pixels, first.Screen.Pixels);
    ExpectSameGame(offline.Final, first.Final, "offline");
  }
}
