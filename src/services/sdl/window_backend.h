#pragma once
// The program's side of the window: a real clock, waits that sleep, and the screen handed to
// the window thread at the wait points. The program never waits for the window.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "services/backend.h"
#include "services/sdl/frame_mailbox.h"
#include "services/sdl/frame_pacing.h"

inline constexpr int WindowScreenWidth = 640;
inline constexpr int WindowScreenHeight = 480;

class WindowBackend final : public Backend {
 public:
  // `frames` null: there is no window, so graphics cannot start. `wake` tells the window thread
  // that a frame waits in `frames`.
  WindowBackend(FrameMailbox* frames, std::function<void()> wake);

  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}  // the window goes with the process
  std::int64_t NowMicros() override;
  void SleepUntil(std::int64_t deadlineMicros, const FrameBuffer& screen) override;
  void WaitForInput(const FrameBuffer& screen) override;
  void ShowFinalScreen(const FrameBuffer& screen) override {
    OfferFrame(screen, NowMicros(), true);
  }
  std::uint32_t TimeOfDaySeed() override;

  // Window thread: a key or Ctrl-Break has just been typed.
  void InputTyped();
  // Window thread: the display's refresh rate (0 when unknown), whenever it is learnt.
  void SetRefreshRate(int hz);

 private:
  void OfferFrame(const FrameBuffer& screen, std::int64_t nowMicros, bool blocking);

  FrameMailbox* Frames;
  std::function<void()> Wake;
  const std::chrono::steady_clock::time_point Epoch;
  std::atomic<std::int64_t> IntervalMicros;
  FramePacer Pacer;
  std::mutex InputLock;
  std::condition_variable InputArrived;
};
