#pragma once
// The runner's command line.
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "recording/key_script.h"

struct RunnerArguments {
  HeadlessOptions Options;  // Keys not yet filled: they come from the script
  bool SizeGiven = false;   // --size, which overrides a recording's size
  std::string ScriptPath;   // "-" for standard input
  std::string PngPath;
  std::string IndicesPath;
  std::string StatePath;
};

// Returns nullopt with a message naming the bad option.
std::optional<RunnerArguments> ParseArguments(const std::vector<std::string>& args,
                                              std::string& error);

// The script's keys into the options, and a recording's header and end: its seed and size unless
// --seed and --size say otherwise, and its end as a time limit (the earlier, with --until).
void TakeScript(KeyScript script, RunnerArguments& arguments);

inline constexpr const char* RunnerUsage =
    "usage: orvan-headless [--size WxH] [--seed N] [--until MS] [--fail-graphics]\n"
    "                      [--png FILE] [--indices FILE] [--state FILE] SCRIPT";
