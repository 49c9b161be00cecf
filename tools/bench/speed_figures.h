#pragma once
// One speed the benchmark plays at, and what one run of it measured.
#include <cstddef>
#include <vector>

struct SpeedRun {
  int TickDelay;
  int Ticks;  // how many tick periods to measure
  bool NeedsFrameRate;
  double MaxCpuPerSecond;  // 0: no target
};

struct SpeedResult {
  int TickDelay = 0;
  std::size_t Ticks = 0;
  double MedianMs = 0;
  double P99Ms = 0;
  double FramesPerSecond = 0;
  double CpuPerSecond = 0;
  std::size_t Keys = 0;  // steering keys whose turn reached the screen
  double KeyMedianMs = 0;
  double KeyP99Ms = 0;
};

// Repeats of one speed as one result: each figure the median of its own, so that one repeat
// the machine disturbed moves no verdict.
SpeedResult MedianOf(const std::vector<SpeedResult>& repeats);
