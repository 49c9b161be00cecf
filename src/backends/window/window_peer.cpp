#include "backends/window/window_peer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "backends/shared/network_stats_line.h"
#include "backends/shared/online_lines.h"
#include "backends/window/monotonic_clock.h"
#include "services/screen_size.h"
#include "state/game_state.h"

namespace {

// The room's connection has no way to wake this thread, so a wait looks at it this often: a
// message waits at most this long, well under a tick.
constexpr std::int64_t LinkPollMicros = 2'000;

}  // namespace

WindowPeer::WindowPeer(FrameMailbox& frames, std::function<void()> wake, UdpRoomLink& link,
                       const std::string& title, const std::string& place)
    : Frames(frames),
      Wake(std::move(wake)),
      Link(link),
      BaseTitle(title + " - " + place),
      EpochMicros(MonotonicMicros()),
      IntervalMicros(FrameIntervalMicros(0)),
      Title(BaseTitle),
      Place(place) {}

bool WindowPeer::OpenScreen(int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  return true;
}

void WindowPeer::ShowFinalScreen(const FrameBuffer& screen) {
  Offer(screen, true);
}

std::int64_t WindowPeer::RealMicros() {
  return MonotonicMicros() - EpochMicros;
}

void WindowPeer::Wait(std::int64_t untilMicros, const FrameBuffer& screen) {
  // A wait for a key still ends at its deadline (the room's message a tick is due then); the
  // game says which it is.
  const bool forKey = Game != nullptr && Game->WaitingForKey();
  const bool timed = untilMicros >= 0;
  CurrentPhase = forKey ? WaitingPhase(State) : ProgramPhase::Play;
  // The screen cannot change while the program waits here: it is handed once at most.
  bool pending = true;
  for (;;) {
    RefreshStats();
    if (pending) pending = !Offer(screen, forKey);
    if (Link.Arrived() || Leaving) return;
    const std::int64_t now = RealMicros();
    if (timed && now >= untilMicros) return;
    std::int64_t wake = now + LinkPollMicros;
    if (timed) wake = std::min(wake, untilMicros);
    if (pending) wake = std::min(wake, std::max(now, Pacer.DueMicros()));
    if (Inbox.WaitAtMost(std::chrono::microseconds(wake - now))) return;
  }
}

std::vector<PeerDevice::Typed> WindowPeer::TakeTyped() {
  std::vector<Typed> typed;
  for (const ScriptedKey& key : Inbox.TakeAll()) typed.push_back(Typed::Of(key));
  return typed;
}

void WindowPeer::Tell(const std::optional<OnlineEvent>& event) {
  Say(event ? OnlineLine(*event) : "");
}

void WindowPeer::Say(const std::string& line) {
  {
    std::lock_guard guard(Lock);
    Title = line.empty() ? BaseTitle : BaseTitle + " - " + line;
    TitleChanged = true;
    Said = line;
    StatusChanged = true;
  }
  Wake();
}

void WindowPeer::Members(const std::string& members, const std::string& arrived) {
  {
    std::lock_guard guard(Lock);
    MembersNow = members;
    StatusChanged = true;
  }
  if (!arrived.empty()) {
    Say(arrived);
  } else {
    Wake();
  }
}

void WindowPeer::KeyTyped(const ScriptedKey& key) {
  Inbox.Put(key);
}

void WindowPeer::ToggleStats() {
  StatsShown = !StatsShown;
  {
    std::lock_guard guard(Lock);
    StatusChanged = true;
  }
  Wake();
}

void WindowPeer::RefreshStats() {
  if (!StatsShown || Game == nullptr) {
    Stats.Reset();
    return;
  }
  if (!Stats.Wanted(RealMicros()) || !Stats.Renew(Game->NetworkStatsNow())) return;
  {
    std::lock_guard guard(Lock);
    StatsText = Stats.Line();
    StatusChanged = true;
  }
  Wake();
}

std::optional<std::string> WindowPeer::NewTitle() {
  std::lock_guard guard(Lock);
  if (!std::exchange(TitleChanged, false)) return std::nullopt;
  return Title;
}

std::optional<std::string> WindowPeer::NewStatus() {
  std::lock_guard guard(Lock);
  if (!std::exchange(StatusChanged, false)) return std::nullopt;
  if (StatsShown) return StatsText.empty() ? RenewedStatsLine::Counting : StatsText;
  // The seats first: a long line is cut at its end.
  return MembersNow + " | " + (Said.empty() ? Place : Said);
}

// Rows are compared with the copy handed last (a screen restored for going back carries old
// versions), and the window is given versions that only grow.
bool WindowPeer::Offer(const FrameBuffer& screen, bool blocking) {
  Pacer.SetInterval(IntervalMicros);
  const std::int64_t now = RealMicros();
  if (!blocking && now < Pacer.DueMicros()) return false;
  if (!Handed.Take(screen)) return true;
  Pacer.Handed(Handed.Screen().Version, now);
  if (Frames.Put(Handed.Screen())) Wake();
  return true;
}
