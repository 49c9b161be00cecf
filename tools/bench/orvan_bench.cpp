// orvan-bench: plays scripted games in the real window and reports how well it keeps time.
//
//   orvan-bench [--quick] [--check]
//
// Needs a display (run it under Xvfb, see tools/bench/run_bench.sh). Prints, for TickDelay 1, 10,
// 30 and 255, the median and 99th percentile of (tick period - TickDelay), frames presented per
// second, CPU seconds per second of play and the key-to-screen latency (a steering key pushed
// into the window's events to the first present that shows the turn: median and 99th
// percentile); then the CPU the waiting menu uses, the time from
// start to the first presented frame and the peak resident memory. --quick plays fewer ticks;
// --check also compares the figures with the targets and exits 1 when one is missed.
#include <SDL.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/frame_pacing.h"
#include "backends/window/window.h"
#include "backends/window/window_stats.h"
#include "key_latency.h"
#include "program/program.h"
#include "services/active_backend.h"
#include "services/exit_codes.h"
#include "timing_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
  double MedianMs = 0.05;
  double P99Ms = 0.5;
  double MinFramesPerSecond = 30;
  double KeySlackMs = 2;  // key to screen: at most TickDelay + a display frame + this
  double MaxMenuCpuShare = 0.01;
  double MaxFirstFrameMs = 200;
  double MaxPeakMb = 60;
};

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

std::atomic<TimingProbe*> Probe{nullptr};
PresentLog Presents;

void NotePresent(std::uint64_t version) {
  if (TimingProbe* probe = Probe) Presents.Note({version, probe->ClockMicros()});
}

double Percentile(const std::vector<double>& sorted, int percent) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, sorted.size() * percent / 100)];
}

std::atomic<bool> WindowClosed{false};

// The probe stands in front of the window's backend for the length of the run.
int ProbedProgram() {
  TimingProbe probe(CurrentBackend());
  Probe = &probe;
  const int code = RunOnBackend(probe, RunProgram);
  Probe = nullptr;
  return code;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Keys go in as the window's own key events, so they take the real path to the game.
void Press(SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// From wherever the program is (game, result, colours screen, menu) back to the waiting menu.
void BackToMenu(int tickDelay) {
  for (int i = 0; i < 2; ++i) {
    Press(SDL_SCANCODE_ESCAPE);
    Sleep(tickDelay + 60);
    Press(SDL_SCANCODE_RETURN);
    Sleep(tickDelay + 60);
  }
}

void ChangeSpeed(int from, int to) {
  for (; from != to; from += from < to ? 1 : -1) {
    Press(from < to ? SDL_SCANCODE_KP_DIVIDE : SDL_SCANCODE_KP_MULTIPLY);
    Sleep(2);  // the keyboard holds only 15 keys
  }
  Sleep(100);
}

SpeedResult Measure(const SpeedRun& run, int& currentDelay) {
  BackToMenu(currentDelay);
  ChangeSpeed(currentDelay, run.TickDelay);
  currentDelay = run.TickDelay;

  TimingProbe& probe = *Probe;
  probe.TakeRecords();
  probe.TakePlayCpuSeconds();
  Presents.Take();
  std::vector<WaitRecord> records;
  std::vector<std::int64_t> presses;
  const int turnGap = std::max(40, run.TickDelay + 30);  // the last turn shown before the next
  std::size_t ticks = 0;
  // Every key waits long enough for the program to block on it, so no tick period spans a
  // menu or a result; during play these keys are read by a tick and do nothing.
  while (ticks < static_cast<std::size_t>(run.Ticks)) {
    for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_S, SDL_SCANCODE_SPACE}) {
      Press(key);
      Sleep(std::max(60, run.TickDelay + 20));
    }
    // Up and right by turns, from the keypad: a staircase that never crosses itself.
    for (int turn = 0; turn < 6; ++turn) {
      presses.push_back(probe.ClockMicros());
      Press(turn % 2 == 0 ? SDL_SCANCODE_KP_8 : SDL_SCANCODE_KP_6, KMOD_NUM);
      Sleep(turnGap);
    }
    auto more = probe.TakeRecords();
    records.insert(records.end(), more.begin(), more.end());
    ticks = MeasureTicks(records).OverrunsMs.size();
  }
  // The game under way ends, so its ticks and its CPU are counted alike.
  BackToMenu(run.TickDelay);
  auto last = probe.TakeRecords();
  records.insert(records.end(), last.begin(), last.end());
  const double cpuSeconds = probe.TakePlayCpuSeconds();

  TickMeasurement measured = MeasureTicks(records);
  std::vector<double>& overruns = measured.OverrunsMs;
  std::sort(overruns.begin(), overruns.end());
  SpeedResult result;
  result.TickDelay = run.TickDelay;
  result.Ticks = overruns.size();
  result.MedianMs = overruns[overruns.size() / 2];
  result.P99Ms = overruns[std::min(overruns.size() - 1, overruns.size() * 99 / 100)];
  // Both per second of play: frames presented while ticks ran, and the CPU used meanwhile
  // (menus and results between games are left out: at TickDelay 1 a game lasts half a second).
  result.FramesPerSecond = static_cast<double>(measured.PlayFrames) / measured.PlaySeconds;
  result.CpuPerSecond = cpuSeconds / measured.PlaySeconds;
  std::vector<double> latencies = KeyToScreenMs(presses, records, Presents.Take());
  std::sort(latencies.begin(), latencies.end());
  result.Keys = latencies.size();
  result.KeyMedianMs = Percentile(latencies, 50);
  result.KeyP99Ms = Percentile(latencies, 99);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else {
      std::fprintf(stderr, "usage: orvan-bench [--quick] [--check]\n");
      return 2;
    }
  }

  const std::vector<SpeedRun> runs = quick ? std::vector<SpeedRun>{{1, 400, true, 0.03},
                                                                   {10, 100, false, 0},
                                                                   {30, 60, true, 0.01},
                                                                   {255, 8, false, 0}}
                                           : std::vector<SpeedRun>{{1, 3000, true, 0.03},
                                                                   {10, 800, false, 0},
                                                                   {30, 400, true, 0.01},
                                                                   {255, 40, false, 0}};
  std::vector<SpeedResult> results;
  double menuCpuShare = 0;

  double frameMs = 0;
  WatchPresents(NotePresent);
  std::thread driver([&] {
    while (Probe == nullptr && !WindowClosed) Sleep(5);
    Sleep(500);                // the first menu is up and waiting
    if (WindowClosed) return;  // no display: nothing to play on
    Probe.load()->LeaveOutCpuOf(pthread_self());
    SDL_DisplayMode mode{};
    const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    frameMs = static_cast<double>(FrameIntervalMicros(hz)) / 1000.0;
    const double cpuBefore = CpuSeconds();
    const auto idleStart = Clock::now();
    Sleep(quick ? 1000 : 3000);
    menuCpuShare = (CpuSeconds() - cpuBefore) /
                   std::chrono::duration<double>(Clock::now() - idleStart).count();
    int currentDelay = 30;
    for (const SpeedRun& run : runs) results.push_back(Measure(run, currentDelay));
    BackToMenu(currentDelay);
    Press(SDL_SCANCODE_Q);
  });
  const int exitCode = RunInWindow(ProbedProgram, WindowOptions{});
  WindowClosed = true;
  driver.join();
  if (exitCode == NoGraphicsExitCode && results.empty()) {
    std::fprintf(stderr, "orvan-bench: no display to open the window on (run it under Xvfb)\n");
    return 1;
  }
  const bool driverFailed = exitCode != 0 || results.size() != runs.size();

  const Target target;
  bool missed = driverFailed;
  std::printf("%-9s %7s %16s %13s %9s %10s %5s %13s %10s\n", "TickDelay", "ticks", "overrun median",
              "overrun p99", "frames/s", "CPU s/s", "keys", "key median", "key p99");
  for (std::size_t i = 0; i < results.size(); ++i) {
    const SpeedResult& r = results[i];
    std::printf("%-9d %7zu %13.3f ms %10.3f ms %9.1f %10.3f %5zu %10.1f ms %7.1f ms\n", r.TickDelay,
                r.Ticks, r.MedianMs, r.P99Ms, r.FramesPerSecond, r.CpuPerSecond, r.Keys,
                r.KeyMedianMs, r.KeyP99Ms);
    missed |= r.MedianMs > target.MedianMs || r.P99Ms > target.P99Ms ||
              (runs[i].NeedsFrameRate && r.FramesPerSecond < target.MinFramesPerSecond) ||
              (runs[i].MaxCpuPerSecond > 0 && r.CpuPerSecond > runs[i].MaxCpuPerSecond) ||
              r.Keys == 0 || r.KeyP99Ms > r.TickDelay + frameMs + target.KeySlackMs;
  }
  std::printf("key to screen allowed: TickDelay + %.1f ms (a display frame and %.0f ms)\n",
              frameMs + target.KeySlackMs, target.KeySlackMs);
  const double firstFrameMs = static_cast<double>(FirstPresentMicros()) / 1000.0;
  const double peakMb = PeakResidentMb();
  std::printf("menu waiting for a key: %.2f%% of a core\n", 100 * menuCpuShare);
  std::printf("first frame presented: %.1f ms after start\n", firstFrameMs);
  std::printf("peak resident memory: %.1f MB\n", peakMb);
  missed |= menuCpuShare > target.MaxMenuCpuShare || firstFrameMs > target.MaxFirstFrameMs ||
            firstFrameMs < 0 || peakMb > target.MaxPeakMb;
  if (driverFailed) std::printf("the scripted play did not finish (exit code %d)\n", exitCode);
  if (check) std::printf("targets: %s\n", missed ? "MISSED" : "met");
  return check && missed ? 1 : 0;
}
