#pragma once
// A Backend on a page's canvas. The browser cannot block, so both waits suspend the program
// and give the browser its frames and events; the game's time is a PacingClock kept within a
// frame of real time.
#include <cstdint>

#include "backends/page/pacing_clock.h"
#include "backends/page/page_image.h"
#include "services/backend.h"

// What the benchmark reads: ticks of play and the real time between them (waits for a key and
// hidden stretches left out), and the frames drawn while ticks ran.
struct PlayStats {
  std::uint64_t Ticks = 0;
  std::int64_t TickMicros = 0;
  std::uint64_t Frames = 0;
};

class PageBackend final : public Backend {
 public:
  PageBackend();

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}
  std::int64_t NowMicros() override { return Clock.Now(); }
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override { Show(screen); }
  std::uint32_t TimeOfDaySeed() override;

  // A hidden page stops the game's time; shown again, it goes on where it stopped.
  void SetHidden(bool hidden);
  const PlayStats& Stats() const { return Play; }

 private:
  // True when it drew something.
  bool Show(const FrameBuffer& screen);
  void CountTick(std::int64_t realMicros);

  PacingClock Clock;
  PageImage Image;
  PlayStats Play;
  bool InPlay = false;  // the last tick's real time counts for the next one
  std::int64_t LastTickMicros = 0;
};

// The backend of the run in progress, for the page's events; null between runs.
PageBackend* RunningPageBackend();
void SetRunningPageBackend(PageBackend* backend);
