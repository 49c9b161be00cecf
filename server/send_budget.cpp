#include "send_budget.h"

#include <algorithm>

void SendBudget::Changed(std::size_t before, std::size_t now) {
  held_ = held_ - before + now;
  if (shedding_) return;
  shedding_ = true;
  // Only past the limit: a walk over every member, and each one shed frees the most there is.
  while (held_ > limit_) {
    auto most = std::max_element(queues_.begin(), queues_.end(),
                                 [](auto* a, auto* b) { return a->Held() < b->Held(); });
    if (most == queues_.end() || (*most)->Held() == 0) break;
    (*most)->Shed();
  }
  shedding_ = false;
}
