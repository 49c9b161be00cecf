#pragma once
// Failed join and watch attempts by address: past the limit in a minute, every attempt from that
// address is refused for a while, valid codes too, so guessing a room's code does not pay.
#include <chrono>
#include <string>
#include <unordered_map>

class GuessLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // True while `address` may try a code.
  bool Allows(const std::string& address, Clock::time_point now);
  // Counts a failed attempt.
  void Failed(const std::string& address, Clock::time_point now);

 private:
  struct Record {
    Clock::time_point WindowStart;
    int Failures = 0;
    Clock::time_point BlockedUntil;
  };
  // Forgets addresses whose window and block have passed, so the table stays small.
  void Prune(Clock::time_point now);

  std::unordered_map<std::string, Record> records_;
  Clock::time_point lastPrune_;
};
