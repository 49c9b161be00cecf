// orvan-bench: plays scripted games in the real window and reports how well it keeps time.
//
//   orvan-bench [--quick] [--check] [--repeats N]
//
// Needs a display (run it under Xvfb). Prints, for TickDelay 1, 10, 30 and 255, the median and
// 99th percentile of (tick period - TickDelay), frames presented per second, CPU seconds per
// second of play and the key-to-screen latency (a steering key pushed into the window's events
// to the first present that shows the turn: median and 99th percentile); then the CPU the
// waiting menu uses (also with a virtual pad attached, report only), the time from start to
// the first presented frame and the peak resident memory. --quick plays fewer ticks; --repeats
// plays every speed N times (by turns) and takes each figure's median over them; --check (3
// repeats unless told) also compares those medians with the targets, names each one missed and
// exits 1 when one is.
#include <SDL.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "backends/window/frame_pacing.h"
#include "backends/window/window.h"
#include "backends/window/window_stats.h"
#include "key_latency.h"
#include "program/program.h"
#include "services/active_backend.h"
#include "services/exit_codes.h"
#include "speed_figures.h"
#include "targets.h"
#include "timing_probe.h"
#include "virtual_pad.h"

namespace {

using Clock = std::chrono::steady_clock;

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

void PrintSpeeds(const std::vector<SpeedResult>& results) {
  std::printf("%-9s %7s %16s %13s %9s %10s %5s %13s %10s\n", "TickDelay", "ticks", "overrun median",
              "overrun p99", "frames/s", "CPU s/s", "keys", "key median", "key p99");
  for (const SpeedResult& r : results)
    std::printf("%-9d %7zu %13.3f ms %10.3f ms %9.1f %10.3f %5zu %10.1f ms %7.1f ms\n", r.TickDelay,
                r.Ticks, r.MedianMs, r.P99Ms, r.FramesPerSecond, r.CpuPerSecond, r.Keys,
                r.KeyMedianMs, r.KeyP99Ms);
}

bool ParseRepeats(std::string_view text, int& repeats) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), repeats);
  return error == std::errc() && end == text.data() + text.size() && repeats >= 1 && repeats <= 100;
}

struct IdleFigures {
  double CpuShare = 0;
  double ReadsPerSecond = 0;
};

// The CPU the waiting menu uses over `ms`, with one virtual pad attached: the window reads
// pads at its own wakes instead of SDL's polling every millisecond.
std::optional<IdleFigures> MeasureIdleWithPad(int ms) {
  VirtualPad pad;
  if (!pad.Attached()) return std::nullopt;
  // Read twice: the window has found it and opened it as a pad.
  for (int waited = 0; pad.Reads() < 2; waited += 5) {
    if (waited > 5000) return std::nullopt;
    Sleep(5);
  }
  const int readsBefore = pad.Reads();
  const double cpuBefore = CpuSeconds();
  const auto start = Clock::now();
  Sleep(ms);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return IdleFigures{(CpuSeconds() - cpuBefore) / seconds, (pad.Reads() - readsBefore) / seconds};
}

// Each speed's repeats as one result; none when no repeat finished.
std::vector<SpeedResult> Medians(const std::vector<std::vector<SpeedResult>>& repeats,
                                 std::size_t speeds) {
  std::vector<SpeedResult> medians;
  for (std::size_t i = 0; i < speeds && !repeats.empty(); ++i) {
    std::vector<SpeedResult> ofSpeed;
    for (const auto& repeat : repeats) ofSpeed.push_back(repeat[i]);
    medians.push_back(MedianOf(ofSpeed));
  }
  return medians;
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  bool check = false;
  int repeats = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      quick = true;
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (std::strcmp(argv[i], "--repeats") == 0 && i + 1 < argc &&
               ParseRepeats(argv[i + 1], repeats)) {
      ++i;
    } else {
      std::fprintf(stderr, "usage: orvan-bench [--quick] [--check] [--repeats 1-100]\n");
      return 2;
    }
  }
  // A verdict rests on the median of three runs, so one the machine disturbed flips none.
  if (repeats == 0) repeats = check ? 3 : 1;

  const std::vector<SpeedRun> runs = quick ? std::vector<SpeedRun>{{1, 400, true, 0.03},
                                                                   {10, 100, false, 0},
                                                                   {30, 60, true, 0.01},
                                                                   {255, 8, false, 0}}
                                           : std::vector<SpeedRun>{{1, 3000, true, 0.03},
                                                                   {10, 800, false, 0},
                                                                   {30, 400, true, 0.01},
                                                                   {255, 40, false, 0}};
  std::vector<std::vector<SpeedResult>> results;
  ProgramFigures program;
  std::optional<IdleFigures> idleWithPad;

  WatchPresents(NotePresent);
  std::thread driver([&] {
    while (Probe == nullptr && !WindowClosed) Sleep(5);
    Sleep(500);                // the first menu is up and waiting
    if (WindowClosed) return;  // no display: nothing to play on
    Probe.load()->LeaveOutCpuOf(pthread_self());
    SDL_DisplayMode mode{};
    const int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 ? mode.refresh_rate : 0;
    program.FrameMs = static_cast<double>(FrameIntervalMicros(hz)) / 1000.0;
    const double cpuBefore = CpuSeconds();
    const auto idleStart = Clock::now();
    Sleep(quick ? 1000 : 3000);
    program.MenuCpuShare = (CpuSeconds() - cpuBefore) /
                           std::chrono::duration<double>(Clock::now() - idleStart).count();
    idleWithPad = MeasureIdleWithPad(quick ? 1000 : 3000);  // detached again before play
    int currentDelay = 30;
    // The repeats take turns, so a disturbance of a few seconds meets one run of one speed.
    for (int repeat = 0; repeat < repeats; ++repeat) {
      std::vector<SpeedResult> speeds;
      for (const SpeedRun& run : runs) speeds.push_back(Measure(run, currentDelay));
      results.push_back(std::move(speeds));
    }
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
  const bool driverFailed = exitCode != 0 || results.size() != static_cast<std::size_t>(repeats);

  if (repeats > 1) {
    for (std::size_t i = 0; i < results.size(); ++i) {
      std::printf("run %zu of %d:\n", i + 1, repeats);
      PrintSpeeds(results[i]);
    }
    std::printf("median of the %d runs:\n", repeats);
  }
  const std::vector<SpeedResult> speeds = Medians(results, runs.size());
  PrintSpeeds(speeds);
  const Target target;
  std::printf("key to screen allowed: TickDelay + %.1f ms (a display frame and %.0f ms)\n",
              program.FrameMs + target.KeySlackMs, target.KeySlackMs);
  program.FirstFrameMs = static_cast<double>(FirstPresentMicros()) / 1000.0;
  program.PeakMb = PeakResidentMb();
  std::printf("menu waiting for a key: %.2f%% of a core\n", 100 * program.MenuCpuShare);
  if (idleWithPad) {
    std::printf(
        "idle wait with a virtual pad: %.2f%% of a core, the pads read %.0f times a second\n",
        100 * idleWithPad->CpuShare, idleWithPad->ReadsPerSecond);
  } else {
    std::printf("idle wait with a virtual pad: not measured (%s)\n", SDL_GetError());
  }
  std::printf("first frame presented: %.1f ms after start\n", program.FirstFrameMs);
  std::printf("peak resident memory: %.1f MB\n", program.PeakMb);
  if (driverFailed) std::printf("the scripted play did not finish (exit code %d)\n", exitCode);
  if (!check) return 0;

  bool missed = driverFailed;
  std::vector<std::string> misses;
  for (const TargetCheck& checked : CheckTargets(target, runs, speeds, program))
    if (Missed(checked)) misses.push_back(Describe(checked));
  missed |= !misses.empty();
  std::printf("targets: %s\n", missed ? "MISSED" : "met");
  if (driverFailed) std::printf("missed: the scripted play, which did not finish\n");
  for (const std::string& miss : misses) std::printf("missed: %s\n", miss.c_str());
  return missed ? 1 : 0;
}
