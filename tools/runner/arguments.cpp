#include "runner/arguments.h"

#include <cstdint>
#include <limits>

#include "runner/number.h"
#include "shell/shown_argument.h"

namespace {

constexpr int MinWidth = 320;
constexpr int MinHeight = 200;
constexpr int MaxSide = 4096;

bool ParseSize(std::string_view text, int& width, int& height) {
  const auto cross = text.find('x');
  if (cross == std::string::npos) return false;
  return ParseDigitsInto(text.substr(0, cross), MaxSide, width) &&
         ParseDigitsInto(text.substr(cross + 1), MaxSide, height) && width >= MinWidth &&
         height >= MinHeight;
}

}  // namespace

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
      if (!ParseSize(value, result.Options.Width, result.Options.Height)) {
        error = "option --size: " + Shown(value) + " is not WxH from 320x200 to 4096x4096";
        return std::nullopt;
      }
    } else if (arg == "--seed") {
      std::uint32_t seed = 0;
      if (!ParseDigitsInto(args[++i], std::numeric_limits<std::uint32_t>::max(), seed)) {
        error = "option --seed: " + Shown(args[i]) + " is not a number from 0 to 4294967295";
        return std::nullopt;
      }
      result.Options.Seed = seed;
    } else if (arg == "--until") {
      std::int64_t until = 0;
      if (!ParseDigitsInto(args[++i], MaxVirtualMs, until)) {
        error = "option --until: " + Shown(args[i]) + " is not a time from 0 to " +
                std::to_string(MaxVirtualMs) + " milliseconds";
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
