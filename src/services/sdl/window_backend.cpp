#include "services/sdl/window_backend.h"

#include <thread>

#include "services/time_of_day.h"

WindowBackend::WindowBackend(FrameMailbox* frames, std::function<void()> wake)
    : Frames(frames),
      Wake(std::move(wake)),
      Epoch(std::chrono::steady_clock::now()),
      IntervalMicros(FrameIntervalMicros(0)) {}

bool WindowBackend::OpenScreen(int& width, int& height) {
  if (Frames == nullptr) return false;
  width = WindowScreenWidth;
  height = WindowScreenHeight;
  return true;
}

std::int64_t WindowBackend::NowMicros() {
  const auto elapsed = std::chrono::steady_clock::now() - Epoch;
  return std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
}

// Sleeps the long part and spins the last stretch, so the tick ends on time; a frame that
// falls due meanwhile is handed on the way.
void WindowBackend::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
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
  std::unique_lock guard(InputLock);
  InputArrived.wait(guard, [] { return InputWaiting(); });
}

std::uint32_t WindowBackend::TimeOfDaySeed() {
  return PackedTimeOfDay();
}

void WindowBackend::InputTyped() {
  { std::lock_guard guard(InputLock); }  // a waiter has either tested InputWaiting or sleeps
  InputArrived.notify_all();
}

void WindowBackend::SetRefreshRate(int hz) {
  IntervalMicros = FrameIntervalMicros(hz);
}

void WindowBackend::OfferFrame(const FrameBuffer& screen, std::int64_t nowMicros, bool blocking) {
  Pacer.SetInterval(IntervalMicros);
  if (Frames == nullptr || !Pacer.Due(screen.Version, nowMicros, blocking)) return;
  Pacer.Handed(screen.Version, nowMicros);
  if (Frames->Put(screen)) Wake();
}
