#include "backends/window/window_peer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "backends/window/monotonic_clock.h"
#include "services/screen_size.h"
#include "state/game_state.h"

namespace {

// The room's connection has no way to wake this thread, so a wait looks at it this often: a
// message waits at most this long, well under a tick.
constexpr std::int64_t LinkPollMicros = 2'000;

}  // namespace

WindowPeer::WindowPeer(FrameMailbox& frames, std::function<void()> wake, RoomLink& link,
                       std::string title)
    : Frames(frames),
      Wake(std::move(wake)),
      Link(link),
      BaseTitle(title),
      EpochMicros(MonotonicMicros()),
      IntervalMicros(FrameIntervalMicros(0)),
      Title(std::move(title)) {}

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
  const bool forKey = untilMicros < 0;
  // Only a game's ticks sleep to a deadline; a wait without one is for a key.
  CurrentPhase = forKey ? WaitingPhase(State) : ProgramPhase::Play;
  // The screen cannot change while the program waits here: it is handed once at most.
  bool pending = true;
  for (;;) {
    if (pending) pending = !Offer(screen, forKey);
    if (Link.Arrived()) return;
    const std::int64_t now = RealMicros();
    if (!forKey && now >= untilMicros) return;
    std::int64_t wake = now + LinkPollMicros;
    if (!forKey) wake = std::min(wake, untilMicros);
    if (pending) wake = std::min(wake, std::max(now, Pacer.DueMicros()));
    if (Inbox.WaitAtMost(std::chrono::microseconds(wake - now))) return;
  }
}

std::vector<PeerDevice::Typed> WindowPeer::TakeTyped() {
  std::vector<Typed> typed;
  for (const ScriptedKey& key : Inbox.TakeAll()) typed.push_back(Typed::Of(key));
  return typed;
}

void WindowPeer::Say(const std::string& line) {
  {
    std::lock_guard guard(Lock);
    Title = line.empty() ? BaseTitle : BaseTitle + " - " + line;
    TitleChanged = true;
  }
  Wake();
}

void WindowPeer::KeyTyped(const ScriptedKey& key) {
  Inbox.Put(key);
}

std::optional<std::string> WindowPeer::NewTitle() {
  std::lock_guard guard(Lock);
  if (!std::exchange(TitleChanged, false)) return std::nullopt;
  return Title;
}

// A screen restored for going back carries the versions it had then, and the run played
// again may reach the same versions with other pixels: so the rows are compared with the copy
// handed last, and the window is given versions of this peer's own, which only grow.
bool WindowPeer::Offer(const FrameBuffer& screen, bool blocking) {
  Pacer.SetInterval(IntervalMicros);
  const std::int64_t now = RealMicros();
  if (!blocking && now < Pacer.DueMicros()) return false;
  bool changed = Handed.Background != screen.Background;
  if (Handed.Width != screen.Width || Handed.Height != screen.Height ||
      Handed.Pixels.size() != screen.Pixels.size()) {
    Handed.Width = screen.Width;
    Handed.Height = screen.Height;
    Handed.Pixels.assign(screen.Pixels.size(), 0xFF);
    Handed.RowVersions.assign(static_cast<std::size_t>(screen.Height), 0);
  }
  const auto width = static_cast<std::size_t>(screen.Width);
  for (std::size_t row = 0; row < Handed.RowVersions.size(); ++row) {
    std::uint8_t* shown = Handed.Pixels.data() + row * width;
    const std::uint8_t* drawn = screen.Pixels.data() + row * width;
    if (std::memcmp(shown, drawn, width) == 0) continue;
    std::memcpy(shown, drawn, width);
    Handed.RowVersions[row] = ++Versions;
    changed = true;
  }
  if (!changed) return true;
  Handed.Background = screen.Background;
  Handed.Version = ++Versions;
  Pacer.Handed(Handed.Version, now);
  if (Frames.Put(Handed)) Wake();
  return true;
}
