#pragma once
// orvan-headless in a room: a seat (or a watcher's place) on orvan-server, the script's keys
// typed at their moments of real time, the whole program run as every machine of the room runs
// it, and what the runner writes at the end.
#include <ostream>
#include <string>
#include <vector>

#include "backends/headless/headless_run.h"
#include "runner/arguments.h"

struct OnlineRun {
  bool Played = false;  // false: the room was out of reach or refused, `Problem` says why
  std::string Problem;
  RunOutcome Outcome;
  std::string Failure;         // the game stopped for this reason (its machines came apart)
  std::string FailureDetails;  // and what a developer needs to know of it
  std::vector<std::uint8_t> Recording;  // the room's merged keys, as a recording
};

// `keys` are the script's; the invite link goes to `out` as soon as the room exists, the
// --stats lines to `err`.
OnlineRun RunOnline(const RunnerArguments& arguments, std::vector<ScriptedKey> keys,
                    std::ostream& out, std::ostream& err);
