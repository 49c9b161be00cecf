#include "online/pacing.h"

#include <algorithm>
#include <limits>

#include "online/send_cadence.h"

namespace {

// A watcher trails the players' confirmed moments by about this much once it has caught up,
// so that their next messages, a tenth of a second apart in a quiet game, come before it needs
// them: it shows the game a tick at a time, as they see it, not in jumps from one to the next.
constexpr std::int64_t WatcherTrailMs = 150;
// Further behind them than this (it came late, or their messages were held up), a watcher
// catches up at once.
constexpr std::int64_t WatcherCatchUpMs = 300;
// A machine that plays through what came before it at once is in the present within this.
constexpr std::int64_t CaughtUpWithinMs = 300;
// A machine further ahead of the others than this slows its clock a millisecond a tick.
constexpr std::int64_t SlowDownLeadMs = 40;
// So does one this far ahead of the other furthest behind (one over a slow link, say): it
// comes back towards that one's clock a little at a time rather than running on to a hold.
constexpr std::int64_t SlowDownBehindMs = 100;
constexpr std::int64_t AutoInputDelayMarginMs = 20;

}  // namespace

void Pacing::KeepStepFrom(std::int64_t gameMs, std::int64_t realMicros) {
  AnchorGameMs = gameMs;
  AnchorRealMicros = realMicros;
}

std::int64_t Pacing::RealAt(std::int64_t gameMs) const {
  return AnchorRealMicros + (gameMs - AnchorGameMs) * 1000;
}

bool Pacing::MustHold(std::int64_t dueMs, std::int64_t othersConfirmedMs,
                      const OtherSeats& others) const {
  return dueMs - othersConfirmedMs > (Watcher ? 0 : HoldAfterMs(others));
}

bool Pacing::Release(std::int64_t dueMs, std::int64_t nowMicros) {
  if (!Holding) return false;
  Holding = false;
  KeepStepFrom(dueMs, nowMicros + (Watcher ? WatcherTrailMs * 1000 : 0));
  return true;
}

void Pacing::CatchUp(std::int64_t dueMs, std::int64_t othersConfirmedMs, const OtherSeats& others,
                     std::int64_t nowMicros) {
  // Alone in the room there is nobody to catch up with: the game keeps real time.
  if (others.empty()) return;
  if (othersConfirmedMs - dueMs >= (Watcher ? WatcherCatchUpMs : 0) && RealAt(dueMs) > nowMicros) {
    KeepStepFrom(dueMs, nowMicros);
  }
}

// Each other's moment is taken at the late end of what its link's spread allows: the noise of a
// jittery link must not read as a lead, or this machine would slow for nothing and fall behind.
bool Pacing::RunsAhead(std::int64_t gameMs, const OtherSeats& others,
                       std::int64_t nowMicros) const {
  std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
  std::int64_t behind = std::numeric_limits<std::int64_t>::max();
  for (const PeerProtocol* peer : others) {
    if (!peer->Playing()) continue;
    const std::int64_t latest = peer->ClockNowMs(nowMicros) + peer->SpreadMs();
    furthest = std::max(furthest, latest);
    behind = std::min(behind, latest);
  }
  if (furthest == std::numeric_limits<std::int64_t>::min()) return false;
  return gameMs - furthest > SlowDownLeadMs || gameMs - behind > SlowDownBehindMs;
}

// The others' confirmations come half a round trip late, and up to a quiet message's interval
// more; where a wait for the host's key ends, a whole round trip late (the key's way there, the
// news of the wait's end back). A link that strays takes its spread twice on top. Bounded: past
// that a hold is the better answer than a game run far ahead of keys still to come.
std::int64_t Pacing::HoldAfterMs(const OtherSeats& others) const {
  std::int64_t needed = 0;
  for (const PeerProtocol* peer : others) {
    needed = std::max(needed,
                      (peer->RoundTripMicros() + IdleProgressMicros) / 1000 + 2 * peer->SpreadMs());
  }
  return std::clamp(needed, BaseHoldAfterMs, 2 * BaseHoldAfterMs);
}

// As its clock must read now: its last clock, the time since, half a round trip.
std::int64_t Pacing::LeadOverOthersMs(std::int64_t gameMs, const OtherSeats& others,
                                      std::int64_t nowMicros) {
  std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
  for (const PeerProtocol* peer : others) {
    if (peer->Playing()) furthest = std::max(furthest, peer->ClockNowMs(nowMicros));
  }
  return furthest == std::numeric_limits<std::int64_t>::min() ? 0 : gameMs - furthest;
}

bool Pacing::ReachedPresent(std::int64_t dueMs, const OtherSeats& others, std::int64_t nowMicros) {
  for (const PeerProtocol* peer : others) {
    if (!peer->Heard()) return false;
  }
  return LeadOverOthersMs(dueMs, others, nowMicros) > -CaughtUpWithinMs;
}

std::int64_t InputDelayMs(const InputDelay& delay, const OtherSeats& others) {
  if (!delay.Automatic) return delay.Ms;
  std::int64_t longest = 0;
  for (const PeerProtocol* peer : others) longest = std::max(longest, peer->RoundTripMicros());
  if (longest == 0) return 0;  // none measured yet, or alone
  // Half a round trip is the way there; the margin covers jitter and the others' clocks
  // running a little ahead.
  return std::min(MaxAutoInputDelayMs, (longest / 2 + 999) / 1000 + AutoInputDelayMarginMs);
}

// The host left the wait when it typed its key, half a round trip before that key came here:
// a guest that set its clock by the key's coming would run that far behind the host all game,
// and the host hold for it, so it starts as far on. Bounded.
std::int64_t HostsHeadStartMicros(const PeerProtocol& host, std::int64_t holdAfterMs) {
  return std::min(host.RoundTripMicros() / 2, holdAfterMs * 1000 / 2);
}
