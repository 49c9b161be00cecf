#pragma once
// When the game hands its screen to the window: at most once a display frame while it keeps
// changing, at once before it blocks on a key, a quarter of a frame after the last when it
// shows a key's effect, and never when nothing changed.
#include <cstdint>

class FramePacer {
 public:
  // The time between two frames handed, from the display's refresh rate.
  void SetInterval(std::int64_t micros) { IntervalMicros = micros; }
  // True when the screen at `version` is to be handed now.
  bool Due(std::uint64_t version, std::int64_t nowMicros, bool blocking) const;
  // When a changed screen falls due.
  std::int64_t DueMicros() const { return Hurried ? HurriedDueMicros : NextDueMicros; }
  void Handed(std::uint64_t version, std::int64_t nowMicros);
  // The next tick reads a key: the screen it draws shows the key's effect, so it is not held
  // for the rest of the display frame. A flood of keys still gets at most four frames a frame.
  void Hurry() { Hurried = true; }
  // When a wait ending at `deadlineMicros` wakes next: at a due frame, or at its end.
  std::int64_t NextWake(std::uint64_t version, std::int64_t deadlineMicros) const;

 private:
  std::int64_t IntervalMicros = 1'000'000 / 60;
  std::int64_t NextDueMicros = 0;
  std::int64_t HurriedDueMicros = 0;
  bool Hurried = false;
  std::uint64_t HandedVersion = 0;  // the screen before graphics start is never shown
};

// A sleep straight to a deadline some milliseconds away ends 50-100 us late, the processor
// having gone deep asleep meanwhile; one woken this long before the deadline and put back to
// sleep for the rest ends within about 20 us, for one more wake a tick. Sleeps shorter than
// DeepSleepMicros end that soon anyway, and at a millisecond a tick the extra wake would cost
// a third more CPU.
inline constexpr std::int64_t WakeAheadMicros = 100;
inline constexpr std::int64_t DeepSleepMicros = 2'000;
// When a sleep planned to end at `wakeMicros`, in a wait ending at `deadlineMicros`, wakes
// first: WakeAheadMicros before the deadline when it would sleep through to it from at least
// DeepSleepMicros away, otherwise as planned.
std::int64_t WakeAhead(std::int64_t wakeMicros, std::int64_t deadlineMicros,
                       std::int64_t nowMicros);

// The frame interval for a display's refresh rate; unknown rates count as 60 Hz, and no
// display is shown slower than 30 frames a second.
std::int64_t FrameIntervalMicros(int refreshHz);
