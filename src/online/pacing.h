#pragma once
// How a machine's game keeps step with real time and with the others' games: the pair of game
// and real time it keeps step from, when it holds for the others' confirmations and goes on,
// when it catches up at once, when it gives up a millisecond a tick to let them come level,
// and how long its own keys wait (the input delay). It decides from what each other seat's
// protocol knows; the program's waits carry the decisions out.
#include <cstdint>
#include <vector>

#include "online/input_delay.h"
#include "online/peer_protocol.h"

// The other seats present in the room, as this machine hears them.
using OtherSeats = std::vector<const PeerProtocol*>;

class Pacing {
 public:
  // `holdAfterMs`: the lead over the others' confirmed moments allowed beside a quick link.
  Pacing(bool watcher, std::int64_t holdAfterMs) : Watcher(watcher), BaseHoldAfterMs(holdAfterMs) {}

  // Real time keeps step with game time from this pair on.
  void KeepStepFrom(std::int64_t gameMs, std::int64_t realMicros);
  std::int64_t RealAt(std::int64_t gameMs) const;
  // Whether the tick due at `dueMs` holds instead: past the lead allowed over the moment the
  // others have confirmed their keys up to (a watcher plays only what they confirmed).
  bool MustHold(std::int64_t dueMs, std::int64_t othersConfirmedMs, const OtherSeats& others) const;
  void Hold() { Holding = true; }
  // The hold is over at `dueMs`: real time keeps step from now (a watcher's a little behind
  // the players, so that their next messages come before it needs them). False when it was
  // not holding.
  bool Release(std::int64_t dueMs, std::int64_t nowMicros);
  bool Held() const { return Holding; }
  // Behind the others' confirmed moments, their keys are all here: the tick due at `dueMs`
  // comes at once (a watcher only when far behind).
  void CatchUp(std::int64_t dueMs, std::int64_t othersConfirmedMs, const OtherSeats& others,
               std::int64_t nowMicros);
  // Whether this machine gives up a millisecond this tick to let the others come level.
  bool RunsAhead(std::int64_t gameMs, const OtherSeats& others, std::int64_t nowMicros) const;
  void GiveUpMillisecond() { AnchorRealMicros += 1000; }
  // How far past the others' confirmed moments it may run before it holds.
  std::int64_t HoldAfterMs(const OtherSeats& others) const;
  // The lead allowed beside a quick link.
  std::int64_t BaseHoldAfter() const { return BaseHoldAfterMs; }
  // How far `gameMs` runs ahead of the furthest other machine in play.
  static std::int64_t LeadOverOthersMs(std::int64_t gameMs, const OtherSeats& others,
                                       std::int64_t nowMicros);
  // Whether a machine that plays through what came before it at once has reached the present
  // at `dueMs`: every other heard from live, and not far behind the furthest.
  static bool ReachedPresent(std::int64_t dueMs, const OtherSeats& others, std::int64_t nowMicros);

 private:
  bool Watcher;
  std::int64_t BaseHoldAfterMs;
  std::int64_t AnchorGameMs = 0;
  std::int64_t AnchorRealMicros = 0;
  bool Holding = false;
};

// How much later than typed this machine's keys enter the game in play.
std::int64_t InputDelayMs(const InputDelay& delay, const OtherSeats& others);
// How far on a guest starts when the host's key ends a wait, beside the host's protocol.
std::int64_t HostsHeadStartMicros(const PeerProtocol& host, std::int64_t holdAfterMs);
