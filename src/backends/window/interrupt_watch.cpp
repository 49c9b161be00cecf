#include "backends/window/interrupt_watch.h"

#include <semaphore.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

std::atomic<bool> Interrupted{false};
// Posted by the handler: sem_post is safe in a signal handler, where SDL calls are not.
sem_t Caught;

void OnInterrupt(int) {
  Interrupted = true;
  sem_post(&Caught);
}

}  // namespace

void WatchInterrupts(void (*wake)()) {
  sem_init(&Caught, 0, 0);
  std::thread([wake] {
    for (;;) {
      if (sem_wait(&Caught) == 0) wake();
    }
  }).detach();
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
}

bool TakeInterrupt() {
  return Interrupted.exchange(false);
}
