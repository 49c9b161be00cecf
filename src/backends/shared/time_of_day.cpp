/*
 * Takes hours, minutes and seconds from local time but hundredths from the epoch count, then
 * shifts each into its byte.
 */
#include "backends/shared/time_of_day.h"

#include <ctime>

std::uint32_t PackTimeOfDay(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = at.time_since_epoch();
  // 12345678 ms leaves 678, then 67: the division truncates, so a time after the epoch gives 0 to
  // 99.
  const auto hundredths =
      std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000 / 10;
  return static_cast<std::uint32_t>(local.tm_hour) << 24 |
         static_cast<std::uint32_t>(local.tm_min) << 16 |
         static_cast<std::uint32_t>(local.tm_sec) << 8 | static_cast<std::uint32_t>(hundredths);
}

std::uint32_t PackedTimeOfDay() {
  return PackTimeOfDay(std::chrono::system_clock::now());
}
