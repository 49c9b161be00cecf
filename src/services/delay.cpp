/*
 * Turns the relative wait into an absolute deadline in microseconds for the backend.
 */
#include "services/delay.h"

#include "services/active_backend.h"

void Delay(unsigned milliseconds) {
  Backend& backend = CurrentBackend();
  backend.SleepUntil(backend.NowMicros() + static_cast<std::int64_t>(milliseconds) * 1000,
                     CurrentScreen());
}
