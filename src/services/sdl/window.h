#pragma once
// The program in a real window.
#include <cstdint>
#include <optional>
#include <vector>

#include "services/backend.h"

inline constexpr int WindowScreenWidth = 640;
inline constexpr int WindowScreenHeight = 480;

// Told every key and Ctrl-Break as it reaches the program, stamped with the game's clock (the
// time the headless runner's virtual clock shows at that point of the same run), and the
// game-clock time at which the run ended. Called on the program's thread and, for the end of a
// run cut by closing the window, on the window's; never on both at once.
class KeyRecorder {
 public:
  virtual ~KeyRecorder() = default;
  virtual void Reached(const ScriptedKey& key) = 0;
  virtual void Ended(std::int64_t ms) = 0;
};

// A recording to show instead of reading the keyboard.
struct ReplayScript {
  std::vector<ScriptedKey> Keys;  // in order of time
  std::optional<std::int64_t> EndMs;
};

// How the window starts; filled from the game's command line.
struct WindowOptions {
  bool Fullscreen = false;
  int Scale = 0;  // a whole factor, lowered to the largest that fits; 0: the largest that fits
  std::optional<std::uint32_t> Seed;  // none: from the time of day when the program asks
  KeyRecorder* Recorder = nullptr;    // not owned; null: nothing is recorded
  std::optional<ReplayScript> Replay;
};

// Runs the program with the screen in a real window and returns the process exit code.
// Ctrl-Break ends with 255, closing the window with 0, failing graphics with 1.
int RunInWindow(int (*program)(), const WindowOptions& options);
