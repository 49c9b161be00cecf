#pragma once
// The benchmark's targets, each compared with its figure, so that --check can name every one a
// run missed with what it measured and what was allowed.
#include <string>
#include <vector>

#include "speed_figures.h"

struct Target {
  double MedianMs = 0.05;
  double P99Ms = 0.5;
  double MinFramesPerSecond = 30;
  double KeySlackMs = 2;  // key to screen: at most TickDelay + a display frame + this
  double MaxMenuCpuShare = 0.01;
  double MaxFirstFrameMs = 200;
  double MaxPeakMb = 60;
};

// What the program as a whole measured, once a run.
struct ProgramFigures {
  double FrameMs = 0;       // one frame of the display
  double MenuCpuShare = 0;  // of a core, while the menu waits for a key
  double FirstFrameMs = 0;  // from start; negative when no frame was presented
  double PeakMb = 0;
};

struct TargetCheck {
  std::string Figure;  // what was measured, with its speed: "TickDelay 1 CPU"
  double Value;
  double Bound;
  bool AtMost;       // the value may not exceed the bound; otherwise it may not fall below it
  std::string Unit;  // after both numbers: "ms", "s/s"
};

// Every target with its figure; `speeds` holds one result for each of `runs`.
std::vector<TargetCheck> CheckTargets(const Target& target, const std::vector<SpeedRun>& runs,
                                      const std::vector<SpeedResult>& speeds,
                                      const ProgramFigures& program);
bool Missed(const TargetCheck& check);
// "TickDelay 1 CPU 0.033 s/s, at most 0.03 s/s".
std::string Describe(const TargetCheck& check);
