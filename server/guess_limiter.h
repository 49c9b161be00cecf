#pragma once
// Failed join, watch and rejoin attempts, in token buckets: one for each address (an AddressKey,
// so an IPv6 /64 is one) and, for wrong room codes, one for the whole server. A bucket lets
// a burst through and then one attempt each refill, however the attempts are timed; with an
// address's bucket empty every attempt from it is refused, right codes too, and with the
// server's empty every join and watch, so guessing a room's code does not pay.
#include <chrono>
#include <string>
#include <unordered_map>

class GuessLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  GuessLimiter();

  // True while `address` may try a room's code (a join or a watch): it and the server both have
  // attempts left.
  bool AllowsCode(const std::string& address, Clock::time_point now);
  // True while `address` may try a seat's token (a rejoin, an attach): the token is the secret
  // there, so only the address's own bucket counts.
  bool AllowsToken(const std::string& address, Clock::time_point now);
  // Counts a wrong room code from `address`, against it and the whole server.
  void FailedCode(const std::string& address, Clock::time_point now);
  // Counts a wrong seat or token from `address`, against it alone.
  void FailedToken(const std::string& address, Clock::time_point now);

 private:
  struct Bucket {
    double Attempts = 0;  // left; a fraction is one coming back
    Clock::time_point Filled;
  };
  // Refills `bucket` for the time since it was last looked at.
  static void Refill(Bucket& bucket, Clock::time_point now, int burst, Clock::duration refill);
  Bucket& Of(const std::string& address, Clock::time_point now);
  // Forgets addresses whose buckets are full again, so the table stays small.
  void Prune(Clock::time_point now);

  std::unordered_map<std::string, Bucket> addresses_;
  Bucket server_;
  Clock::time_point lastPrune_;
};
