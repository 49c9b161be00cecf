#pragma once
// A room of machines in one process, over simulated links, on a simulated clock: each machine's
// whole program runs on a thread of its own, one at a time, its program-wide state swapped in
// while it runs. Deterministic for a seed, and as fast as the games allow.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "online/online_game.h"
#include "online/seat_keys.h"
#include "recording/scripted_key.h"
#include "services/backend.h"
#include "state/game_state.h"

// How a message travels from one machine to another.
struct LinkConditions {
  const char* Name = "perfect";
  std::int64_t DelayMicros = 0;   // one way
  std::int64_t JitterMicros = 0;  // +- around the delay
  int LossPercent = 0;
  int DuplicatePercent = 0;
  // A relay over TCP: every message arrives, in order; a lost one holds the later ones back
  // until it is sent again, a round trip later.
  bool Reliable = true;
  // Lossy only: every message comes once more this much later, by a second way (a page's data
  // channel first, the relay after).
  std::int64_t AgainAfterMicros = 0;
};

// A key a player types at a real moment of the simulation.
struct PlayerKey {
  std::int64_t AtMicros = 0;
  PcKey Key;
  bool Break = false;  // Ctrl-Break instead: this machine's program ends and leaves the room
};

// Each character of `keys` typed `stepMs` apart from `fromMs` on.
std::vector<PlayerKey> Typing(std::int64_t fromMs, std::int64_t stepMs, const std::string& keys);

struct SimulatedPeer {
  int Seat = 1;
  std::vector<PlayerKey> Keys;
  std::int64_t JoinMicros = 0;  // when it comes into the room
  // When its connection to the server breaks: nothing more comes or goes, and the others are
  // told it left once what it sent before has come (over a link without loss).
  std::optional<std::int64_t> LosesServerMicros;
  // How much later the machine learns the room is lost: meanwhile it tries to take its seat
  // again, and hears nothing.
  std::int64_t LostToldAfterMicros = 0;
  // A new program for a seat whose machine lost the server (a page reloaded) that takes the
  // seat back with its token while the server still keeps it: the others are told neither
  // that one's leaving nor this one's coming. Otherwise a member coming to a seat given up.
  bool RejoinsWithToken = false;
  // Its connection comes back then, the server still keeping its seat: it has the room's log
  // again, and, when the others were told it left meanwhile (GoneToldAfterMicros), it is
  // readmitted and they are told it arrived.
  std::optional<std::int64_t> BackMicros;
  // How much later than the loss the server tells the others it left (its silence limit).
  std::int64_t GoneToldAfterMicros = 0;
  std::optional<std::uint32_t> OwnSeed;  // a broken machine's: its game comes apart
  InputDelay Delay;
  // Its own way to the server, slower say, for every message it sends or is sent; loss and
  // the relay's order as the room's link has them.
  std::optional<LinkConditions> OwnLink;
  EmptySeatsChoice EmptySeats;  // the host's
  bool QuickStart = false;      // the host's of a quick match
};

// A wait for a key as one machine sat in it: when, on the game's clock and in real time, and
// whether it had become final (every other machine past its moment) by its end.
struct WaitSeen {
  std::int64_t AtMs = 0;
  std::int64_t FromMicros = 0;
  std::int64_t ToMicros = 0;
  bool Final = false;
};

struct PeerResult {
  int ExitCode = 0;
  GameState Final;
  FrameBuffer Screen;
  std::string Recording;  // key script lines, as the recorder was told them
  std::int64_t EndMs = 0;
  OnlineStats Stats;
  NetworkStats Network;  // as the program ended
  std::string Failure;
  std::string FailureDetails;
  std::vector<std::string> Said;  // the lines beside the screen, in order
  std::string Shown;              // the line beside the screen at the end ("" for none)
  std::vector<WaitSeen> Waits;    // in order
  // The moments of the game shown in play, one a wait between two ticks, in order: a machine
  // that catches up on many ticks at once shows only the last of them.
  std::vector<std::int64_t> ShownInPlayMs;
};

struct RoomResult {
  std::vector<PeerResult> Peers;
  bool TimedOut = false;
};

// Plays the room to the end of every machine's program, or until `limitMicros` of simulated
// time.
RoomResult SimulateRoom(const std::vector<SimulatedPeer>& peers, const LinkConditions& link,
                        std::uint32_t gameSeed, std::uint32_t linkSeed,
                        std::int64_t limitMicros = 120'000'000);
