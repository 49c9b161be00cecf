#include "backends/window/window_backend.h"

#include <thread>

#include "backends/shared/time_of_day.h"
#include "backends/window/monotonic_clock.h"
#include "services/screen_size.h"
#include "state/game_state.h"

WindowBackend::WindowBackend(FrameMailbox* frames, std::function<void()> wake,
                             const WindowOptions& options)
    : Frames(frames),
      Wake(std::move(wake)),
      EpochMicros(MonotonicMicros()),
      IntervalMicros(FrameIntervalMicros(0)),
      Seed(options.Seed),
      Feed(options.Recorder, options.Replay, ReplayKeyWaitPause),
      Sources(options.Sources) {}

bool WindowBackend::OpenScreen(int& width, int& height) {
  if (Frames == nullptr) return false;
  width = ScreenWidth;
  height = ScreenHeight;
  return true;
}

std::int64_t WindowBackend::NowMicros() {
  const std::int64_t now = MonotonicMicros() - EpochMicros;
  Feed.ClockRead(now);
  return now;
}

// The program's delays end here: the keys typed meanwhile reach it as the sleep ends.
void WindowBackend::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  CurrentPhase = ProgramPhase::Play;  // only a game's ticks sleep
  Feed.SleepStarts(deadlineMicros);
  SleepRealUntil(deadlineMicros, screen);
  if (!Feed.SleepEnded()) Hold(screen);
  if (InputWaiting()) Pacer.Hurry();  // the next tick shows a key's effect
}

// Sleeps to the deadline on the clock NowMicros reads, waking on the way only to hand a frame
// that falls due; a signal that cuts a sleep short just sleeps again.
void WindowBackend::SleepRealUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  for (;;) {
    const std::int64_t now = NowMicros();
    OfferFrame(screen, now, false);
    if (now >= deadlineMicros) return;
    const std::int64_t wake = Pacer.NextWake(screen.Version, deadlineMicros);
    SleepUntilMonotonic(EpochMicros + WakeAhead(wake, deadlineMicros, now));
  }
}

// Whatever was drawn before a key read is on screen while the program waits for it.
void WindowBackend::WaitForInput(const FrameBuffer& screen) {
  CurrentPhase = WaitingPhase(State);
  OfferFrame(screen, NowMicros(), true);
  if (!Feed.WaitForKey()) Hold(screen);
}

void WindowBackend::ShowFinalScreen(const FrameBuffer& screen) {
  OfferFrame(screen, NowMicros(), true);
  Feed.ProgramEnded();
}

// The computer players type at the game clock's present moment, as the headless runner's do.
void WindowBackend::AtTick(const FrameBuffer& screen) {
  for (KeySource* source : Sources) {
    for (const PcKey key : source->KeysAtTick(screen)) Feed.ReachNow(key);
  }
}

std::uint32_t WindowBackend::TimeOfDaySeed() {
  return Seed ? *Seed : PackedTimeOfDay();
}

void WindowBackend::SetRefreshRate(int hz) {
  IntervalMicros = FrameIntervalMicros(hz);
  if (Peer != nullptr) Peer->SetRefreshRate(IntervalMicros);
}

// A replay's last screen stays until the window thread ends the process.
void WindowBackend::Hold(const FrameBuffer& screen) {
  OfferFrame(screen, NowMicros(), true);
  Wake();  // even when the frame is no news: the window tells that the replay is over
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void WindowBackend::OfferFrame(const FrameBuffer& screen, std::int64_t nowMicros, bool blocking) {
  Pacer.SetInterval(IntervalMicros);
  if (Frames == nullptr || !Pacer.Due(screen.Version, nowMicros, blocking)) return;
  Pacer.Handed(screen.Version, nowMicros);
  if (Frames->Put(screen)) Wake();
}

void WindowBackend::Typed(const ScriptedKey& key) {
  if (Peer != nullptr) {
    Peer->KeyTyped(key);
  } else {
    Feed.Typed(key);
  }
}

void WindowBackend::Closing() {
  Feed.WindowClosing();
  if (Link != nullptr) Link->Close();  // the others see this seat leave at once
}

void WindowBackend::SeatAt(WindowPeer* peer, UdpRoomLink* link) {
  Peer = peer;
  Link = link;
}

ProgramPhase WindowBackend::Phase() const {
  return Peer != nullptr ? Peer->Phase() : CurrentPhase.load();
}
