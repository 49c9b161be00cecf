#include "runner/arguments.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "recording/key_script.h"
#include "recording/number.h"
#include "recording/seed.h"
#include "recording/shown_argument.h"

std::optional<RunnerArguments> ParseArguments(const std::vector<std::string>& args,
                                              std::string& error) {
  RunnerArguments result;
  bool haveScript = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--size" || arg == "--seed" || arg == "--until" ||
                            arg == "--png" || arg == "--indices" || arg == "--state";
    if (takesValue && i + 1 == args.size()) {
      error = "option " + arg + " needs a value";
      return std::nullopt;
    }
    if (arg == "--size") {
      const std::string& value = args[++i];
      if (!ParseScreenSize(value, result.Options.Width, result.Options.Height)) {
        error = "option --size: " + Shown(value) + " is not " + ScreenSizeRule;
        return std::nullopt;
      }
      result.SizeGiven = true;
    } else if (arg == "--seed") {
      std::uint32_t seed = 0;
      if (!ParseSeed(args[++i], seed)) {
        error = "option --seed: " + Shown(args[i]) + " is not " + SeedRule;
        return std::nullopt;
      }
      result.Options.Seed = seed;
    } else if (arg == "--until") {
      std::int64_t until = 0;
      if (!ParseDigitsInto(args[++i], MaxScriptMs, until)) {
        error = "option --until: " + Shown(args[i]) + " is not a time from 0 to " +
                std::to_string(MaxScriptMs) + " milliseconds";
        return std::nullopt;
      }
      result.Options.UntilMs = until;
    } else if (arg == "--fail-graphics") {
      result.Options.FailGraphics = true;
    } else if (arg == "--png") {
      result.PngPath = args[++i];
    } else if (arg == "--indices") {
      result.IndicesPath = args[++i];
    } else if (arg == "--state") {
      result.StatePath = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      error = "unknown option " + Shown(arg);
      return std::nullopt;
    } else if (haveScript) {
      error =
          "only one SCRIPT may be given, got " + Shown(result.ScriptPath) + " and " + Shown(arg);
      return std::nullopt;
    } else {
      result.ScriptPath = arg;
      haveScript = true;
    }
  }
  if (!haveScript) {
    error = "no SCRIPT given";
    return std::nullopt;
  }
  return result;
}

void TakeScript(KeyScript script, RunnerArguments& arguments) {
  HeadlessOptions& options = arguments.Options;
  options.Keys = std::move(script.Keys);
  if (!options.Seed) options.Seed = script.Seed;
  if (!arguments.SizeGiven && script.Width) {
    options.Width = *script.Width;
    options.Height = *script.Height;
  }
  if (script.EndMs) {
    options.UntilMs = std::min(options.UntilMs.value_or(*script.EndMs), *script.EndMs);
  }
}
