/*
 * Turns measured figures into a flat list of value-against-bound checks, then judges and words
 * each one. The rows for each speed come first, in the order of the runs, and those for the whole
 * program follow. Judging and wording each need only one finished check, so they can be called in
 * either order.
 */
#include "targets.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

std::string Number(double value) {
  char text[32];
  // Four significant digits: 0.033 stays 0.033, but 60.001 prints as 60, so a narrow miss can show
  // the same number twice.
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

}  // namespace

std::vector<TargetCheck> CheckTargets(const Target& target, const std::vector<SpeedRun>& runs,
                                      const std::vector<SpeedResult>& speeds,
                                      const ProgramFigures& program) {
  std::vector<TargetCheck> checks;
  // Runs and results are paired by index, and the tail of a longer list gets no rows.
  for (std::size_t i = 0; i < runs.size() && i < speeds.size(); ++i) {
    const SpeedRun& run = runs[i];
    const SpeedResult& r = speeds[i];
    const std::string at = "TickDelay " + std::to_string(run.TickDelay) + " ";
    checks.push_back({at + "overrun median", r.MedianMs, target.MedianMs, true, "ms"});
    checks.push_back({at + "overrun p99", r.P99Ms, target.P99Ms, true, "ms"});
    if (run.NeedsFrameRate)
      checks.push_back(
          {at + "frame rate", r.FramesPerSecond, target.MinFramesPerSecond, false, "frames/s"});
    // A limit of zero or less means this speed has no CPU target, so no row is added.
    if (run.MaxCpuPerSecond > 0)
      checks.push_back({at + "CPU", r.CpuPerSecond, run.MaxCpuPerSecond, true, "s/s"});
    checks.push_back({at + "steering keys shown", static_cast<double>(r.Keys), 1, false, ""});
    // The allowance grows with the tick: a delay of 10, a frame of 16.7 and a slack of 2 allow
    // 28.7 ms.
    checks.push_back({at + "key to screen p99", r.KeyP99Ms,
                      run.TickDelay + program.FrameMs + target.KeySlackMs, true, "ms"});
  }
  checks.push_back(
      {"waiting menu's CPU", program.MenuCpuShare, target.MaxMenuCpuShare, true, "of a core"});
  // A run that never presented a frame is as late as can be.
  const double firstFrameMs =
      program.FirstFrameMs < 0 ? std::numeric_limits<double>::infinity() : program.FirstFrameMs;
  checks.push_back({"first frame", firstFrameMs, target.MaxFirstFrameMs, true, "ms after start"});
  checks.push_back({"peak resident memory", program.PeakMb, target.MaxPeakMb, true, "MB"});
  return checks;
}

bool Missed(const TargetCheck& check) {
  // Written as a negated comparison so that NaN counts as missed; Value > Bound would be false for
  // it. A value equal to its bound passes.
  return check.AtMost ? !(check.Value <= check.Bound) : !(check.Value >= check.Bound);
}

std::string Describe(const TargetCheck& check) {
  const std::string unit = check.Unit.empty() ? "" : " " + check.Unit;
  // An infinite value has no number to show: "first frame never, at most 200 ms after start".
  const std::string value = std::isfinite(check.Value) ? Number(check.Value) + unit : "never";
  return check.Figure + " " + value + ", " + (check.AtMost ? "at most " : "at least ") +
         Number(check.Bound) + unit;
}
