#include "backends/page/page_backend.h"

#include "backends/page/page.h"
#include "backends/shared/time_of_day.h"
#include "services/screen_size.h"

namespace {

// Ticks run ahead of real time by at most a frame of a 60 Hz display, so a key typed reaches
// the game at most a frame later than it would in the window.
constexpr std::int64_t FrameMicros = 16'667;
// A frame late by up to this much is caught up with ticks back to back; a longer stall (the
// browser busy elsewhere) is forgotten rather than raced through.
constexpr std::int64_t CatchUpMicros = 100'000;

PageBackend* Running = nullptr;

}  // namespace

PageBackend::PageBackend() : Clock(FrameMicros, CatchUpMicros) {
  Clock.Resync(PageMicros());
}

bool PageBackend::OpenScreen(int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  return true;
}

void PageBackend::SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) {
  // Ticks further apart than a frame wait on a timer for the moment they are due: the browser
  // then draws when the screen changed and not at every frame besides. Faster ticks run in
  // batches between the browser's frames.
  const bool slowTicks = deadlineMicros - Clock.Now() > Clock.Frame();
  Clock.AdvanceTo(deadlineMicros);
  std::int64_t now = PageMicros();
  while (Clock.MustYield(now)) {
    if (Show(screen)) ++Play.Frames;
    const std::int64_t early = Clock.Lead(now) - Clock.Frame();
    if (slowTicks && !Clock.IsPaused() && early > 0) {
      PageWaitMicros(early);
    } else {
      PageWaitForFrame();
    }
    now = PageMicros();
  }
  CountTick(now);
}

void PageBackend::CountTick(std::int64_t realMicros) {
  if (InPlay) {
    ++Play.Ticks;
    Play.TickMicros += realMicros - LastTickMicros;
  }
  InPlay = true;
  LastTickMicros = realMicros;
}

void PageBackend::WaitForInput(const FrameBuffer& screen) {
  if (InputWaiting()) return;
  InPlay = false;
  Show(screen);
  PageSetState("waiting");
  while (!InputWaiting()) PageWaitForInput();
  PageSetState("running");
  // The time spent waiting is not the game's to catch up.
  Clock.Resync(PageMicros());
}

std::uint32_t PageBackend::TimeOfDaySeed() {
  if (const auto seed = PageSeed()) return *seed;
  return PackedTimeOfDay();
}

void PageBackend::SetHidden(bool hidden) {
  if (hidden) {
    InPlay = false;
    Clock.Pause(PageMicros());
  } else {
    Clock.Resume(PageMicros());
  }
}

bool PageBackend::Show(const FrameBuffer& screen) {
  const std::vector<ChangedArea> changed = Image.Update(screen);
  for (const ChangedArea& area : changed) PageShowArea(Image.Rgba(), area);
  return !changed.empty();
}

PageBackend* RunningPageBackend() {
  return Running;
}

void SetRunningPageBackend(PageBackend* backend) {
  Running = backend;
}
