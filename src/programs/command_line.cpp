#include "programs/command_line.h"

#include <array>
#include <charconv>
#include <optional>

#include "recording/shown_argument.h"

namespace {

constexpr std::string_view ProgramName = "orvan";
constexpr std::string_view UsageHint = "; try 'orvan --help'";
constexpr int MinScale = 1;
constexpr int MaxScale = 8;

using Problem = std::optional<std::string>;

// One option: how it is written (and its short form, if any), the name of its value (none for
// a switch), what it does.
struct Option {
  std::string_view Name;
  std::string_view Short;
  std::string_view ValueName;
  std::string_view Help;
  Problem (*Apply)(CommandLine& line, std::string_view value);
};

Problem ApplyScale(CommandLine& line, std::string_view value) {
  int scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (error != std::errc{} || end != value.data() + value.size() || scale < MinScale ||
      scale > MaxScale) {
    return "--scale takes a whole number from 1 to 8, not " + Shown(value);
  }
  line.Window.Scale = scale;
  return std::nullopt;
}

Problem TakePath(std::string& path, std::string_view option, std::string_view value) {
  if (value.empty()) return std::string(option) + " needs a file name, not ''";
  path = value;
  return std::nullopt;
}

constexpr std::array Options = {
    Option{"--fullscreen", "", "", "start in fullscreen (Alt+Enter toggles it)",
           [](CommandLine& line, std::string_view) -> Problem {
             line.Window.Fullscreen = true;
             return std::nullopt;
           }},
    Option{"--scale", "", "N", "scale the screen N times, 1 to 8 (at most what fits)", ApplyScale},
    Option{"--record", "", "FILE", "write the whole run to FILE (new), to replay it exactly",
           [](CommandLine& line, std::string_view value) -> Problem {
             return TakePath(line.RecordPath, "--record", value);
           }},
    Option{"--replay", "", "FILE", "show the recording FILE instead of playing; Esc stops it",
           [](CommandLine& line, std::string_view value) -> Problem {
             return TakePath(line.ReplayPath, "--replay", value);
           }},
    Option{"--help", "-h", "", "print this help and exit",
           [](CommandLine& line, std::string_view) -> Problem {
             line.What = CommandLine::Action::ShowHelp;
             return std::nullopt;
           }},
    Option{"--version", "", "", "print the version and exit",
           [](CommandLine& line, std::string_view) -> Problem {
             line.What = CommandLine::Action::ShowVersion;
             return std::nullopt;
           }},
};

const Option* FindOption(std::string_view name) {
  for (const Option& option : Options) {
    if (option.Name == name || (!option.Short.empty() && option.Short == name)) return &option;
  }
  return nullptr;
}

CommandLine Refused(std::string problem) {
  CommandLine line;
  line.What = CommandLine::Action::Refuse;
  line.Error = std::string(ProgramName) + ": " + problem + std::string(UsageHint);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  // --help and --version answer only a command line that is right as a whole.
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (!argument.starts_with("-")) return Refused("unexpected argument " + Shown(argument));
    const std::size_t equals = argument.find('=');
    const Option* option = FindOption(argument.substr(0, equals));
    if (option == nullptr) return Refused("unknown option " + Shown(argument));
    std::string_view value;
    if (equals != std::string_view::npos) {
      if (option->ValueName.empty()) {
        return Refused(std::string(option->Name) + " takes no value, not " +
                       Shown(argument.substr(equals + 1)));
      }
      value = argument.substr(equals + 1);
    } else if (!option->ValueName.empty()) {
      if (i + 1 == arguments.size()) {
        return Refused(std::string(option->Name) + " needs a value (" +
                       std::string(option->ValueName) + ")");
      }
      value = arguments[++i];
    }
    if (Problem problem = option->Apply(line, value)) return Refused(*problem);
  }
  if (!line.RecordPath.empty() && !line.ReplayPath.empty()) {
    return Refused("--record and --replay cannot be used together");
  }
  return line;
}

std::string HelpText() {
  std::string text =
      "Usage: orvan [OPTION]...\n"
      "Kolvar Orvan: one to three players on one keyboard steer worms that leave\n"
      "trails; running into an edge or a trail ends a worm's game, the last one left\n"
      "wins.\n"
      "\n"
      "Options:\n";
  for (const Option& option : Options) {
    std::string written = option.Short.empty() ? "    " : std::string(option.Short) + ", ";
    written += option.Name;
    if (!option.ValueName.empty()) written += " " + std::string(option.ValueName);
    written.resize(std::max<std::size_t>(written.size() + 2, 20), ' ');
    text += "  " + written + std::string(option.Help) + "\n";
  }
  text +=
      "\n"
      "Menu keys: + - players, * / speed, S start, Q quit.\n"
      "Game keys:     player 1        player 2      player 3\n"
      "  steer        keypad 1-9      Q W E A D     U I O J L\n"
      "               or digits 1-9   Z X C         N M ,\n"
      "  colour       + -             T R           [ P\n"
      "Keys count by place: letters whatever Caps Lock, the keypad whatever Num Lock.\n"
      "Esc ends a game, Enter leaves its result, Ctrl+Break ends the program.\n"
      "\n"
      "Exit status: 0 quit, 1 no graphics (it says why), 2 refused, 255 Ctrl+Break.\n";
  return text;
}

std::string VersionText() {
  return std::string(ProgramName) + " " + ORVAN_VERSION + "\n";
}
