/*
 * Counts each refusal under its reason and folds those held back into the next line the log is
 * given for that reason.
 */
#include "refusal_log.h"

#include <ostream>

namespace {

constexpr std::chrono::seconds LogEvery{1};

}  // namespace

void RefusalLog::Refused(std::string_view reason, Clock::time_point now) {
  auto found = reasons_.find(reason);
  if (found == reasons_.end()) found = reasons_.emplace(std::string(reason), Reason{}).first;
  Reason& counted = found->second;
  ++counted.Total;
  ++counted.Unsaid;
  // Refusals at 0 s, 0.4 s and 1.2 s give two lines: 1 member, then 2 members. Without a log
  // Unsaid keeps growing.
  if (!log_ || (counted.EverSaid && now - counted.Said < LogEvery)) return;
  *log_ << "orvan-server: refused " << counted.Unsaid
        << (counted.Unsaid == 1 ? " member" : " members") << ": " << reason << " (" << counted.Total
        << " since the start)\n";
  counted.Unsaid = 0;
  counted.Said = now;
  counted.EverSaid = true;
}

std::map<std::string, std::uint64_t, std::less<>> RefusalLog::Counts() const {
  std::map<std::string, std::uint64_t, std::less<>> counts;
  for (const auto& [reason, counted] : reasons_) counts.emplace(reason, counted.Total);
  return counts;
}
