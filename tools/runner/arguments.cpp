#include "runner/arguments.h"

#include <charconv>

namespace {

constexpr int MinWidth = 320;
constexpr int MinHeight = 200;
constexpr int MaxSide = 4096;

template <typename T>
bool ParseWhole(std::string_view text, T& value) {
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  return !text.empty() && failure == std::errc() && stop == end;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const auto cross = text.find('x');
  if (cross == std::string::npos) return false;
  return ParseWhole(std::string_view(text).substr(0, cross), width) &&
         ParseWhole(std::string_view(text).substr(cross + 1), height) && width >= MinWidth &&
         height >= MinHeight && width <= MaxSide && height <= MaxSide;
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
        error = "option --size: '" + value + "' is not WxH from 320x200 to 4096x4096";
        return std::nullopt;
      }
    } else if (arg == "--seed") {
      std::uint32_t seed = 0;
      if (!ParseWhole(args[++i], seed)) {
        error = "option --seed: '" + args[i] + "' is not a number from 0 to 4294967295";
        return std::nullopt;
      }
      result.Options.Seed = seed;
    } else if (arg == "--until") {
      std::int64_t until = 0;
      if (!ParseWhole(args[++i], until) || until < 0) {
        error = "option --until: '" + args[i] + "' is not a time in milliseconds";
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
      error = "unknown option '" + arg + "'";
      return std::nullopt;
    } else if (haveScript) {
      error = "only one SCRIPT may be given, got '" + result.ScriptPath + "' and '" + arg + "'";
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
