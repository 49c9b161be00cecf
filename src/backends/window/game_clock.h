#pragma once
// The game's own clock in the window: the time the headless runner's virtual clock shows at the
// same point of the same run. A delay counts at its nominal length however late its sleep ends,
// so machine load, drawing and window events never move it.
#include <algorithm>
#include <cstdint>
#include <utility>

class GameClock {
 public:
  // The program read the real clock: a delay's deadline is this plus its length.
  void ProgramRead(std::int64_t realMicros) { LastRead = realMicros; }
  // A sleep to `deadlineMicros` (real) begins; it lasts from the program's last clock read.
  void SleepStarts(std::int64_t deadlineMicros) {
    Pending = std::max<std::int64_t>(0, deadlineMicros - LastRead);
  }
  // The sleep begun last has ended. False when it took no game time.
  bool SleepEnded() {
    Micros += Pending;
    return std::exchange(Pending, 0) > 0;
  }
  // The runner's clock jumps to a key the program waits for.
  void JumpTo(std::int64_t micros) { Micros = std::max(Micros, micros); }
  std::int64_t NowMicros() const { return Micros; }
  std::int64_t NowMs() const { return Micros / 1000; }

 private:
  std::int64_t Micros = 0;
  std::int64_t LastRead = 0;
  std::int64_t Pending = 0;
};
