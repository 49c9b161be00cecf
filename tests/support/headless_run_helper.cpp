/*
 * Turns script text into a finished headless run: RunScript parses it, runs the program with the
 * parsed keys and copies out the results, while TypeText builds such text.
 */
#include "support/headless_run_helper.h"

#include <sstream>
#include <stdexcept>

#include "recording/key_script.h"
#include "runner/fresh_run.h"

ScriptRun RunScript(const std::string& script, const ScriptRunOptions& options) {
  std::istringstream input(script);
  std::string error;
  auto parsed = ParseScript(input, error);
  if (!parsed) throw std::invalid_argument(error);
  HeadlessOptions headless;
  headless.Width = options.Width;
  headless.Height = options.Height;
  headless.Seed = options.Seed;
  headless.UntilMs = options.UntilMs;
  headless.FailGraphics = options.FailGraphics;
  headless.Keys = std::move(parsed->Keys);
  ScriptRun run;
  run.Outcome = RunFreshProgram(headless);
  run.Screen = run.Outcome.Screen;
  // Copied, because State is shared by the whole program and a later run may change it.
  run.Final = State;
  return run;
}

std::string TypeText(std::int64_t atMs, const std::string& keys) {
  std::string script;
  // The unsigned type keeps codes above 127 positive; "A" at 500 becomes "500 65".
  for (unsigned char c : keys) script += std::to_string(atMs) + " " + std::to_string(c) + "\n";
  return script;
}
