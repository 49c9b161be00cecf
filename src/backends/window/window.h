#pragma once
// The program in a real window.
#include <cstdint>
#include <optional>
#include <vector>

#include "input/key_file.h"
#include "recording/key_recorder.h"
#include "recording/replay_script.h"

// How the window starts; filled from the game's command line.
struct WindowOptions {
  bool Fullscreen = false;
  int Scale = 0;  // a whole factor, lowered to the largest that fits; 0: the largest that fits
  std::optional<std::uint32_t> Seed;  // none: from the time of day when the program asks
  KeyRecorder* Recorder = nullptr;    // not owned; null: nothing is recorded
  std::optional<ReplayScript> Replay;
  KeyBindings Keys;  // the players' own keys; empty: every key as it is
};

// Runs the program with the screen in a real window and returns the process exit code.
// Ctrl-Break ends with 255, closing the window with 0, failing graphics with 1.
int RunInWindow(int (*program)(), const WindowOptions& options);
