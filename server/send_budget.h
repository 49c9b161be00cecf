#pragma once
// What the whole process holds queued for its members to read, against one limit: past it the
// member furthest behind is closed first, until the rest fits again. Each member's own limit
// keeps one reader from taking it all; this keeps many slow readers together from taking more.
#include <cstddef>
#include <unordered_set>

// A member's queue as the budget sees it: how much memory it holds, and a way to drop it.
class SendQueue {
 public:
  virtual ~SendQueue() = default;
  virtual std::size_t Held() const = 0;
  // Closes the member for the process's limit: its queue is let go at once.
  virtual void Shed() = 0;
};

class SendBudget {
 public:
  explicit SendBudget(std::size_t limit) : limit_(limit) {}
  SendBudget(const SendBudget&) = delete;
  SendBudget& operator=(const SendBudget&) = delete;

  void Join(SendQueue& queue) { queues_.insert(&queue); }
  void Leave(SendQueue& queue) { queues_.erase(&queue); }
  // A queue now holds `now` bytes where it held `before`; past the limit, the queues that hold
  // the most are shed until the rest fits (`queue` itself among them).
  void Changed(std::size_t before, std::size_t now);

  std::size_t Held() const { return held_; }
  std::size_t Limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::size_t held_ = 0;
  bool shedding_ = false;  // a shed queue reports its change from within the loop
  std::unordered_set<SendQueue*> queues_;
};
