#pragma once
// orvan-headless as a function: command line and script in, outputs written, exit status out.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "runner/arguments.h"
#include "runner/fresh_run.h"
#include "services/exit_codes.h"

// The exit status of a refused command line or script, and of an output that could not be
// written.

struct RunnerStreams {
  std::istream& In;  // the script when SCRIPT is "-"
  std::ostream& Out;
  std::ostream& Err;
  // Writes one output file; false (errno saying why) when any part of it fails.
  bool (*Write)(const std::string& path, const std::vector<std::uint8_t>& bytes);
};

struct RunnerResult {
  int Status = 0;
  std::optional<RunnerArguments> Arguments;  // none when the command line or script was refused
  std::optional<RunOutcome> Outcome;  // none also for --help and --version, which run nothing
  // A recording without its end line, stopped at its cut (or waiting for a key after its last):
  // where, the last line saying so instead of the outcome's.
  std::optional<std::int64_t> CutOffMs;
};

// The last line of a run stopped where its recording was cut off.
std::string DescribeCutOff(std::int64_t ms);

RunnerResult RunRunner(const std::vector<std::string>& args, const RunnerStreams& io);
