/*
 * Turns SIGTERM and SIGINT into a flag to be polled, which nothing clears once it is set.
 */
#include "backends/headless/stop_signals.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t Signalled = 0;

extern "C" void NoteStopSignal(int /*signal*/) {
  Signalled = 1;
}

}  // namespace

void CatchStopSignals() {
  std::signal(SIGTERM, NoteStopSignal);
  std::signal(SIGINT, NoteStopSignal);
}

bool StopSignalled() {
  return Signalled != 0;
}
