#include "online/resume_log.h"

#include <utility>

namespace {

// How much game time lies at most between two points a game can be taken up at.
constexpr std::int64_t InGamePointEveryMs = 100;

}  // namespace

bool ResumeLog::Wants(ResumePlace place, std::int64_t clockMs, std::int64_t lastPointMs) const {
  if (Kept.empty()) return true;
  if (Kept.back().LastPointMs == lastPointMs) return false;  // taken up here
  return place != ResumePlace::InGame || clockMs - Kept.back().ClockMs >= InGamePointEveryMs;
}

void ResumeLog::Add(ResumePoint point, std::int64_t finalMs) {
  Kept.push_back(std::move(point));
  std::size_t newestFinal = 0;
  for (std::size_t i = 0; i < Kept.size(); ++i) {
    if (Kept[i].LastPointMs < finalMs) newestFinal = i;
  }
  Kept.erase(Kept.begin(), Kept.begin() + static_cast<std::ptrdiff_t>(newestFinal));
}

const ResumePoint* ResumeLog::GoBackBefore(std::int64_t lateMs) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < Kept.size(); ++i) {
    if (Kept[i].LastPointMs < lateMs) kept = i + 1;
  }
  Kept.resize(kept);
  return Kept.empty() ? nullptr : &Kept.back();
}
