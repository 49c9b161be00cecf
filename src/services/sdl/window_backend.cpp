#include "services/sdl/window_backend.h"

#include <thread>

#include "services/time_of_day.h"

WindowBackend::WindowBackend(FrameMailbox* frames, std::function<void()> wake,
                             const WindowOptions& options)
    : Frames(frames),
      Wake(std::move(wake)),
      Epoch(std::chrono::steady_clock::now()),
      IntervalMicros(FrameIntervalMicros(0)),
      Seed(options.Seed),
      Feed(options.Recorder, options.Replay, ReplayKeyWaitPause) {}

bool WindowBackend::OpenScreen(int& width, int& height) {
  if (Frames == nullptr) return false;
  width = WindowScreenWidth;
  height = WindowScreenHeight;
  return true;
}

std::int64_t WindowBackend::NowMicros() {
  const auto elapsed = std::chrono::steady_clock::now() - Epoch;
  const std::int64_t now = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  Feed.ClockRead(now);
  return now;
}

// The program's delays end here: the keys typed meanwhile reach it as the sleep ends.
void WindowBackend::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  Feed.SleepStarts(deadlineMicros);
  SleepRealUntil(deadlineMicros, screen);
  if (!Feed.SleepEnded()) Hold(screen);
}

// Sleeps the long part and spins the last stretch, so the tick ends on time; a frame that
// falls due meanwhile is handed on the way.
void WindowBackend::SleepRealUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  for (;;) {
    const std::int64_t now = NowMicros();
    OfferFrame(screen, now, false);
    if (now >= deadlineMicros) return;
    const std::int64_t wake = Pacer.NextWake(screen.Version, deadlineMicros);
    if (wake > now) {
      std::this_thread::sleep_for(std::chrono::microseconds(wake - now));
    } else {
      std::this_thread::yield();
    }
  }
}

// Whatever was drawn before a key read is on screen while the program waits for it.
void WindowBackend::WaitForInput(const FrameBuffer& screen) {
  OfferFrame(screen, NowMicros(), true);
  if (!Feed.WaitForKey()) Hold(screen);
}

void WindowBackend::ShowFinalScreen(const FrameBuffer& screen) {
  OfferFrame(screen, NowMicros(), true);
  Feed.ProgramEnded();
}

std::uint32_t WindowBackend::TimeOfDaySeed() {
  return Seed ? *Seed : PackedTimeOfDay();
}

void WindowBackend::SetRefreshRate(int hz) {
  IntervalMicros = FrameIntervalMicros(hz);
}

// A replay's last screen stays until the window thread ends the process.
void WindowBackend::Hold(const FrameBuffer& screen) {
  OfferFrame(screen, NowMicros(), true);
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

void WindowBackend::OfferFrame(const FrameBuffer& screen, std::int64_t nowMicros, bool blocking) {
  Pacer.SetInterval(IntervalMicros);
  if (Frames == nullptr || !Pacer.Due(screen.Version, nowMicros, blocking)) return;
  Pacer.Handed(screen.Version, nowMicros);
  if (Frames->Put(screen)) Wake();
}
