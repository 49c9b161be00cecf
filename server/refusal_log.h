#pragma once
// The refusals a server told its members, counted by reason for /metrics, and said in the log
// at most once a second for each reason, so a guesser or a flood fills no journal.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;

  // Lines go to `log` (none when null).
  explicit RefusalLog(std::ostream* log = nullptr) : log_(log) {}
  void LogTo(std::ostream* log) { log_ = log; }

  // Counts a refusal; says it, with those not yet said, when its reason was last said a second
  // or more ago.
  void Refused(std::string_view reason, Clock::time_point now);
  // Every refusal since the start, by reason.
  std::map<std::string, std::uint64_t, std::less<>> Counts() const;

 private:
  struct Reason {
    std::uint64_t Total = 0;
    std::uint64_t Unsaid = 0;
    Clock::time_point Said;
    bool EverSaid = false;
  };
  std::map<std::string, Reason, std::less<>> reasons_;
  std::ostream* log_;
};
