#pragma once
// When the game hands its screen to the window: at most once a display frame while it keeps
// changing, at once before it blocks on a key, and never when nothing changed.
#include <cstdint>

class FramePacer {
 public:
  // The time between two frames handed, from the display's refresh rate.
  void SetInterval(std::int64_t micros) { IntervalMicros = micros; }
  // True when the screen at `version` is to be handed now.
  bool Due(std::uint64_t version, std::int64_t nowMicros, bool blocking) const;
  void Handed(std::uint64_t version, std::int64_t nowMicros);
  // When a wait ending at `deadlineMicros` wakes next: at a due frame, or at its end.
  std::int64_t NextWake(std::uint64_t version, std::int64_t deadlineMicros) const;

 private:
  std::int64_t IntervalMicros = 1'000'000 / 60;
  std::int64_t NextDueMicros = 0;
  std::uint64_t HandedVersion = 0;  // the screen before graphics start is never shown
};

// The frame interval for a display's refresh rate; unknown rates count as 60 Hz, and no
// display is shown slower than 30 frames a second.
std::int64_t FrameIntervalMicros(int refreshHz);
