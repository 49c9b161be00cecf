/*
 * Turns a relative wait into a deadline on the backend's own clock.
 */
#include "services/timing.h"

#include "services/backend.h"

void Delay(unsigned milliseconds) {
  Backend& backend = CurrentBackend();
  // Widened before multiplying, since 5,000,000 ms times 1000 would not fit 32 bits.
  backend.SleepUntil(backend.NowMicros() + static_cast<std::int64_t>(milliseconds) * 1000);
}
