#pragma once
// How long the server takes to pass a member's message on, for /metrics' histogram: from the
// turn in which the message was read to the write that hands a copy of it to another member's
// socket (or UDP path), whatever else that write carries. All of it on the server's one thread.
#include <prometheus/client_metric.h>
#include <prometheus/histogram.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

class RelayLatency {
 public:
  using Clock = std::chrono::steady_clock;
  RelayLatency();

  // The moment the message being relayed now was read; none outside a relay.
  std::optional<Clock::time_point> Relaying() const { return relaying_; }
  void Observe(Clock::duration taken);
  prometheus::ClientMetric Collect() const { return histogram_.Collect(); }

 private:
  friend class RelayScope;
  std::optional<Clock::time_point> relaying_;
  prometheus::Histogram histogram_;
};

// The copies made in its scope are of a message read at `read`.
class RelayScope {
 public:
  RelayScope(RelayLatency& latency, RelayLatency::Clock::time_point read) : latency_(latency) {
    latency_.relaying_ = read;
  }
  ~RelayScope() { latency_.relaying_.reset(); }
  RelayScope(const RelayScope&) = delete;
  RelayScope& operator=(const RelayScope&) = delete;

 private:
  RelayLatency& latency_;
};

// One writer's copies waiting for its next write: when each one's message was read. A writer
// far behind times no more than the first MaxWaiting of them (it is soon closed for its queue).
class RelayCopies {
 public:
  static constexpr std::size_t MaxWaiting = 256;

  void TimeWith(RelayLatency& latency) { latency_ = &latency; }
  // A copy was kept for the next write.
  void Kept() {
    if (latency_ == nullptr || reads_.size() >= MaxWaiting) return;
    if (auto read = latency_->Relaying()) reads_.push_back(*read);
  }
  // What was kept is written now.
  void Written() {
    if (reads_.empty()) return;
    const auto now = RelayLatency::Clock::now();
    for (auto read : reads_) latency_->Observe(now - read);
    reads_.clear();
  }
  // What was kept is let go unwritten.
  void Dropped() { reads_.clear(); }

 private:
  RelayLatency* latency_ = nullptr;
  std::vector<RelayLatency::Clock::time_point> reads_;
};
