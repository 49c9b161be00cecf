/*
 * Counts failed attempts per address in a fixed window and sets a block once the limit is reached.
 * Allows adds no record, so an address without failures takes no room in the table.
 */
#include "guess_limiter.h"

#include "server_limits.h"

bool GuessLimiter::Allows(const std::string& address, Clock::time_point now) {
  Prune(now);
  auto found = records_.find(address);
  return found == records_.end() || found->second.BlockedUntil <= now;
}

void GuessLimiter::Failed(const std::string& address, Clock::time_point now) {
  Record& record = records_[address];
  if (now - record.WindowStart >= limits::GuessWindow) {
    record.WindowStart = now;
    record.Failures = 0;
  }
  if (++record.Failures >= limits::FailedAttemptsPerMinute) {
    record.BlockedUntil = now + limits::GuessBlock;
  }
}

void GuessLimiter::Prune(Clock::time_point now) {
  if (now - lastPrune_ < limits::GuessWindow) return;
  lastPrune_ = now;
  std::erase_if(records_, [now](const auto& entry) {
    // A block may outlast its window, so both must be over before the record goes.
    return now - entry.second.WindowStart >= limits::GuessWindow &&
           entry.second.BlockedUntil <= now;
  });
}
