#pragma once
// The narrow seam between the shared services and a backend (a real window or a headless run).
// Rules (text placement, clipping, the key queue, Ctrl-Break, delays) live above it, once.
#include <cstdint>

class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the display; false when graphics cannot start. Sets the screen size on success.
  virtual bool OpenScreen(int& width, int& height) = 0;
  virtual void CloseScreen() = 0;
  // Monotonic time in microseconds.
  virtual std::int64_t NowMicros() = 0;
  // Waits until the given time; the screen may be shown meanwhile.
  virtual void SleepUntil(std::int64_t deadlineMicros) = 0;
  // Returns once a key or Ctrl-Break waits (InputWaiting); the screen may be shown meanwhile.
  virtual void WaitForInput() = 0;
  // Seed material from the time of day.
  virtual std::uint32_t TimeOfDaySeed() = 0;
};

void UseBackend(Backend* backend);
Backend& CurrentBackend();
