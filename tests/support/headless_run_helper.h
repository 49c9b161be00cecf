#pragma once
// Runs a key script through the whole program on the headless backend and hands back what a
// test needs to look at: how the run ended, the screen and the state.
#include <cstdint>
#include <optional>
#include <string>

#include "backends/headless/headless_run.h"
#include "services/backend.h"
#include "state/game_state.h"

struct ScriptRun {
  RunOutcome Outcome;
  FrameBuffer Screen;
  GameState Final;
};

struct ScriptRunOptions {
  int Width = 640;
  int Height = 480;
  std::uint32_t Seed = 1;
  std::optional<std::int64_t> UntilMs;
  bool FailGraphics = false;
};

// Script lines as the runner reads them ("MS CODE", "MS 0 SCAN", "MS break").
ScriptRun RunScript(const std::string& script, const ScriptRunOptions& options = {});

// Script text typing each character of `keys` at time `atMs`, one line a key.
std::string TypeText(std::int64_t atMs, const std::string& keys);
