#include "relay_latency.h"

namespace {

// Seconds: a relay on an idle server takes microseconds, one under load a tick (30 ms) or more.
const prometheus::Histogram::BucketBoundaries Buckets{
    0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5};

}  // namespace

RelayLatency::RelayLatency() : histogram_(Buckets) {}

void RelayLatency::Observe(Clock::duration taken) {
  histogram_.Observe(std::chrono::duration<double>(taken).count());
}
