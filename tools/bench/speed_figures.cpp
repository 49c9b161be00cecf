/*
 * Reduces repeated runs of one speed to a single result, taking each figure's median on its own,
 * so the values may come from different repeats.
 */
#include "speed_figures.h"

#include <algorithm>

namespace {

// The middle value; of an even count, the mean of the two middle ones.
template <typename Figure>
Figure Median(const std::vector<SpeedResult>& repeats, Figure SpeedResult::*figure) {
  std::vector<Figure> values;
  for (const SpeedResult& result : repeats) values.push_back(result.*figure);
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  if (values.size() % 2 == 1) return values[middle];
  // For 1, 2, 4 and 9, middle is 2 and the result is (2 + 4) / 2 = 3; counts divide as integers,
  // so 3 and 4 give 3.
  return (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

SpeedResult MedianOf(const std::vector<SpeedResult>& repeats) {
  // Median needs at least one value: with none, middle - 1 would wrap round.
  if (repeats.empty()) return {};
  SpeedResult median;
  median.TickDelay = repeats.front().TickDelay;
  median.Ticks = Median(repeats, &SpeedResult::Ticks);
  median.MedianMs = Median(repeats, &SpeedResult::MedianMs);
  median.P99Ms = Median(repeats, &SpeedResult::P99Ms);
  median.FramesPerSecond = Median(repeats, &SpeedResult::FramesPerSecond);
  median.CpuPerSecond = Median(repeats, &SpeedResult::CpuPerSecond);
  median.Keys = Median(repeats, &SpeedResult::Keys);
  median.KeyMedianMs = Median(repeats, &SpeedResult::KeyMedianMs);
  median.KeyP99Ms = Median(repeats, &SpeedResult::KeyP99Ms);
  return median;
}
