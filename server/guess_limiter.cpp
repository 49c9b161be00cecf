/*
 * Keeps the token buckets that slow down guessing. The Allows methods refill a bucket and look at
 * it but take nothing; only the Failed methods take an attempt, so a caller must report each
 * failure itself. Buckets are refilled when touched, from the time passed, so no timer is needed,
 * but now must not run backwards between calls.
 */
#include "guess_limiter.h"

#include <algorithm>
#include <iterator>

#include "server_limits.h"

namespace {

using Seconds = std::chrono::duration<double>;

}  // namespace

GuessLimiter::GuessLimiter() : server_{limits::ServerGuessBurst, Clock::time_point::min()} {}

void GuessLimiter::Refill(Bucket& bucket, Clock::time_point now, int burst,
                          Clock::duration refill) {
  // The server's bucket is built before any time is known. Its first use only sets the clock,
  // since subtracting the minimum from now could overflow.
  if (bucket.Filled == Clock::time_point::min()) {
    bucket.Filled = now;
    return;
  }
  // Half a refill time gives back 0.5 of an attempt. Fractions are kept, so frequent calls lose
  // nothing.
  const double back = Seconds(now - bucket.Filled) / Seconds(refill);
  bucket.Attempts = std::min<double>(burst, bucket.Attempts + back);
  bucket.Filled = now;
}

GuessLimiter::Bucket& GuessLimiter::Of(const std::string& address, Clock::time_point now) {
  auto [found, added] = addresses_.try_emplace(address, Bucket{limits::GuessBurst, now});
  if (!added) Refill(found->second, now, limits::GuessBurst, limits::GuessRefill);
  return found->second;
}

bool GuessLimiter::AllowsToken(const std::string& address, Clock::time_point now) {
  Prune(now);
  auto found = addresses_.find(address);
  // No bucket means no failure still counts, and asking does not add one to the table.
  if (found == addresses_.end()) return true;
  Refill(found->second, now, limits::GuessBurst, limits::GuessRefill);
  return found->second.Attempts >= 1;
}

bool GuessLimiter::AllowsCode(const std::string& address, Clock::time_point now) {
  Refill(server_, now, limits::ServerGuessBurst, limits::ServerGuessRefill);
  return AllowsToken(address, now) && server_.Attempts >= 1;
}

void GuessLimiter::FailedToken(const std::string& address, Clock::time_point now) {
  Bucket& bucket = Of(address, now);
  // Stops at zero, so failures past an empty bucket do not lengthen the wait for the next attempt.
  bucket.Attempts = std::max(0.0, bucket.Attempts - 1);
}

void GuessLimiter::FailedCode(const std::string& address, Clock::time_point now) {
  FailedToken(address, now);
  Refill(server_, now, limits::ServerGuessBurst, limits::ServerGuessRefill);
  server_.Attempts = std::max(0.0, server_.Attempts - 1);
}

void GuessLimiter::Prune(Clock::time_point now) {
  if (now - lastPrune_ < limits::GuessRefill) return;
  lastPrune_ = now;
  for (auto each = addresses_.begin(); each != addresses_.end();) {
    Refill(each->second, now, limits::GuessBurst, limits::GuessRefill);
    // Dropping a full bucket loses nothing: Of would make it anew just as full.
    each = each->second.Attempts >= limits::GuessBurst ? addresses_.erase(each) : std::next(each);
  }
}
