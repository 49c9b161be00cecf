#pragma once
// The game's clock in a page, where a wait cannot block: the game's time jumps to each deadline at
// once, so ticks run back to back while the game is not ahead of real time, and the page gives
// the browser its frame whenever the game is more than a frame ahead. A late frame is caught up
// with ticks back to back, up to a bound; beyond it the lag is forgotten.
#include <cstdint>

class PacingClock {
 public:
  PacingClock(std::int64_t frameMicros, std::int64_t catchUpMicros)
      : BaseFrameMicros(frameMicros),
        BaseCatchUpMicros(catchUpMicros),
        FrameMicros(frameMicros),
        CatchUpMicros(catchUpMicros) {}

  // The time the game sees, in microseconds; it only moves when the game waits.
  std::int64_t Now() const { return GameMicros; }
  // A wait of the game: its deadline is reached at once.
  void AdvanceTo(std::int64_t deadlineMicros);
  // True while the game must give the browser a frame before its next tick (it is more than a
  // frame ahead of real time, or paused).
  bool MustYield(std::int64_t realMicros);
  // From now on counts from this real time, with nothing to catch up (after a wait for a key).
  void Resync(std::int64_t realMicros);
  // A hidden page: no time passes for the game until it is shown again.
  void Pause(std::int64_t realMicros);
  void Resume(std::int64_t realMicros);
  bool IsPaused() const { return Paused; }
  // How far the game is ahead of real time (negative: behind).
  std::int64_t Lead(std::int64_t realMicros) const { return GameMicros - (realMicros - Offset); }
  std::int64_t Frame() const { return FrameMicros; }
  // For real times that run `speed` times faster (a replay at 2x or 4x): a frame, and the
  // stall caught up, are as many times longer in them.
  void Scale(int speed) {
    FrameMicros = BaseFrameMicros * speed;
    CatchUpMicros = BaseCatchUpMicros * speed;
  }

 private:
  std::int64_t BaseFrameMicros;
  std::int64_t BaseCatchUpMicros;
  std::int64_t FrameMicros;
  std::int64_t CatchUpMicros;
  std::int64_t GameMicros = 0;
  std::int64_t Offset = 0;  // real time at which the game's time read 0
  bool Paused = false;
  std::int64_t PausedAt = 0;
};
