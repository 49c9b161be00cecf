/*
 * Turns the program's arguments into a single CommandLine value, and builds the texts that --help
 * and --version print. One option table serves both jobs: ParseCommandLine has ReadOptions run it
 * over the arguments, its entries writing straight into the CommandLine being built, and HelpText
 * lists the same table. Rules about one value are checked as that option is read; rules between
 * options wait for Conflict, once all are in. The first problem from either step replaces the
 * whole result with a refusal.
 */
#include "programs/command_line.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "input/key_file.h"
#include "options/bot_option.h"
#include "options/online_options.h"
#include "options/option_table.h"

namespace {

constexpr std::string_view ProgramName = "orvan";
constexpr std::string_view UsageHint = "; try 'orvan --help'";
// These bounds are also written out in ApplyScale's refusal and in the --scale help text, so a
// change here has to be made there too.
constexpr int MinScale = 1;
constexpr int MaxScale = 8;

// Writes the scale only once the value has passed every check, so a refused one leaves `line` as
// it was.
Problem ApplyScale(CommandLine& line, std::string_view name, std::string_view value) {
  int scale = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  // std::from_chars stops at the first character it cannot use, so "4x" parses as 4 and is caught
  // only because `end` falls short of the value's end. An empty value, "+4" or a number too large
  // for an int sets `error`; "0" and "9" parse and fail the range.
  if (error != std::errc{} || end != value.data() + value.size() || scale < MinScale ||
      scale > MaxScale) {
    return ValueRefused(name, "a whole number from 1 to 8", value);
  }
  line.Window.Scale = scale;
  return std::nullopt;
}

// Empty text is refused because an empty JoinLink or ServerUrl means elsewhere that the option was
// not given: accepting it would make `--join ""` look like offline play.
Problem TakeText(std::string& text, std::string_view name, std::string_view value) {
  if (value.empty()) return ValueRefused(name, "a non-empty value", value);
  text = value;
  return std::nullopt;
}

// The options, each filling `line`.
std::vector<Option> OptionsFilling(CommandLine& line) {
  // The lambdas hold a reference to `line`, not a copy, so the table must not be used after that
  // CommandLine is gone. Both callers pass the table on as a temporary while theirs is still
  // alive.
  return {
      {"--fullscreen", "", "", "start in fullscreen (Alt+Enter toggles it)",
       [&line](std::string_view, std::string_view) -> Problem {
         line.Window.Fullscreen = true;
         return std::nullopt;
       }},
      {"--scale", "", "N", "scale the screen N times, 1 to 8 (at most what fits)",
       [&line](std::string_view name, std::string_view value) {
         return ApplyScale(line, name, value);
       }},
      {"--record", "", "FILE", "write the whole run to FILE (new), to replay it exactly",
       [&line](std::string_view name, std::string_view value) {
         return TakeFileName(line.RecordPath, name, value);
       }},
      {"--replay", "", "FILE", "show the recording FILE instead of playing; Esc stops it",
       [&line](std::string_view name, std::string_view value) {
         return TakeFileName(line.ReplayPath, name, value);
       }},
      {"--host", "", "", "open a room on the server and print its invite link",
       [&line](std::string_view, std::string_view) -> Problem {
         line.Host = true;
         return std::nullopt;
       }},
      {"--quick", "", "", "play online now: a seat in a room that waits for players",
       [&line](std::string_view, std::string_view) -> Problem {
         line.Quick = true;
         return std::nullopt;
       }},
      {"--join", "", "LINK", "take the next seat in the room LINK (or a room's code)",
       [&line](std::string_view name, std::string_view value) {
         return TakeText(line.JoinLink, name, value);
       }},
      WatchOption(line.Watch),
      NoUdpOption(line.Udp),
      RoomBackWithinOption(line.RoomBackWithinMs),
      InputDelayOption([&line](std::int64_t ms, bool automatic) {
        // Assigning fills the optional, so Conflict sees that a delay was given even when `ms` is
        // 0.
        line.Delay = InputDelay{ms, automatic};
      }),
      {"--server", "", "URL", "the rooms' server (see below)",
       [&line](std::string_view name, std::string_view value) {
         return TakeText(line.ServerUrl, name, value);
       }},
      BotOption(line.Bots),
      EmptySeatsOption(line.EmptySeats),
      {"--keys", "", "FILE", "take the players' own keys from FILE (see below)",
       [&line](std::string_view name, std::string_view value) {
         return TakeFileName(line.KeysPath, name, value);
       }},
      {"--help", "-h", "", "print this help and exit",
       [&line](std::string_view, std::string_view) -> Problem {
         // `What` holds one action, so when --help and --version are both given, the one applied
         // last decides.
         line.What = CommandLine::Action::ShowHelp;
         return std::nullopt;
       }},
      {"--version", "", "", "print the version and exit",
       [&line](std::string_view, std::string_view) -> Problem {
         line.What = CommandLine::Action::ShowVersion;
         return std::nullopt;
       }},
  };
}

// The key file's actions, player 1's standing for every player's, in lines of at most 80.
std::string ActionsHelp() {
  constexpr std::string_view FirstPlayer = "player1-";
  constexpr std::size_t Width = 80;
  std::vector<std::string> words;
  for (const std::string& name : KeyActionNames()) {
    // Names that belong to no player are kept; of the players' names only player 1's are, and the
    // closing sentence covers the others.
    if (name.starts_with("player") && !name.starts_with(FirstPlayer)) continue;
    words.push_back(name);
  }
  // A string, not a literal, to start each line: gcc 12's -O2 takes assigning the literal for
  // an overlapping copy (-Wrestrict).
  const std::string indent = " ";
  std::string text;
  std::string line = indent;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The separating space and the comma are part of the word, so the width test below counts
    // them. With the one-space indent, each line starts two spaces in; the last word gets no
    // comma.
    const std::string word = " " + words[i] + (i + 1 < words.size() ? "," : "");
    // A line may reach exactly 80 characters: at 70, a word of 10 still fits, while one of 11
    // would make 81 and starts a new line.
    if (line.size() + word.size() > Width) {
      text += line + "\n";
      line = indent;
    }
    line += word;
  }
  // The loop stores a line only when the next word overflows it, so the last one is still in
  // `line` and is added here.
  return text + line + "\n  and player2-..., player3-... as player1-... for players 2 and 3.\n";
}

// A combination that cannot mean anything, said in one line; none when the options fit.
Problem Conflict(const CommandLine& line) {
  // The order of the checks matters: later ones rely on what earlier ones have ruled out, and only
  // the first conflict found is reported.
  if (!line.RecordPath.empty() && !line.ReplayPath.empty()) {
    return "--record and --replay cannot be used together";
  }
  const bool online = line.Host || line.Quick || !line.JoinLink.empty();
  if (line.Host && !line.JoinLink.empty()) return "--host and --join cannot be used together";
  if (line.Quick && (line.Host || !line.JoinLink.empty())) {
    return "--quick goes with neither --host nor --join";
  }
  if (online && !line.ReplayPath.empty()) {
    // Exactly one of the three is set by now, since the checks above refuse them in pairs, so the
    // message names the option actually given.
    return std::string(line.Host    ? "--host"
                       : line.Quick ? "--quick"
                                    : "--join") +
           " and --replay cannot be used together";
  }
  if (line.Watch && line.JoinLink.empty()) return "--watch needs --join LINK";
  if (!line.ServerUrl.empty() && !online) return "--server needs --host, --join or --quick";
  if (line.Delay && !online) return "--input-delay needs --host, --join or --quick";
  // --watch has already been shown to come with --join, so this refuses a delay for a watcher
  // while a guest who plays may set one.
  if (line.Delay && line.Watch) return "--input-delay and --watch cannot be used together";
  if (!line.Bots.empty() && online) return "--bot plays offline only";
  // Being online is not enough here: a guest using --join is refused as well as an offline player.
  if (line.EmptySeats && !line.Host && !line.Quick) return "--empty-seats needs --host or --quick";
  if (!line.Bots.empty() && !line.ReplayPath.empty()) {
    return "--bot and --replay cannot be used together: a recording holds the bots' keys";
  }
  return std::nullopt;
}

// Starts from a fresh CommandLine, so nothing read before the problem survives beside it. "--watch
// needs --join LINK" becomes "orvan: --watch needs --join LINK; try 'orvan --help'".
CommandLine Refused(std::string_view problem) {
  CommandLine line;
  line.What = CommandLine::Action::Refuse;
  line.Error = ProgramName;
  line.Error += ": ";
  line.Error += problem;
  line.Error += UsageHint;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  // --help and --version answer only a command line that is right as a whole.
  CommandLine line;
  // A Problem that holds a value means failure, so the branch is taken when something is wrong.
  if (Problem problem = ReadOptions(OptionsFilling(line), arguments)) return Refused(*problem);
  // Runs only after every argument is read, so the order of the options does not matter. It
  // applies to --help too: `--help --host --quick` is refused instead of printing the help.
  if (Problem problem = Conflict(line)) return Refused(*problem);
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
  // The table cannot be built without a CommandLine to refer to; this one exists for that alone
  // and is thrown away.
  CommandLine unused;
  text += OptionsHelp(OptionsFilling(unused));
  // Unlike the option list, this text is written by hand: a change to keys, defaults or exit codes
  // has to be repeated here.
  text +=
      "\n"
      "Menu keys: + - players, * / speed, S start, Q quit.\n"
      "Game keys:     player 1        player 2      player 3\n"
      "  steer        keypad 1-9      Q W E A D     U I O J L\n"
      "               or digits 1-9   Z X C         N M ,\n"
      "  colour       + -             T R           [ P\n"
      "Keys count by place: letters whatever Caps Lock, the keypad whatever Num Lock.\n"
      "Esc ends a game, Enter leaves its result, Ctrl+Break ends the program.\n"
      "Print Screen saves the screen as a PNG into your pictures folder.\n"
      "Pads steer players 1, 2, 3 in the order they are plugged in (see the README).\n"
      "\n"
      "Against the computer: --bot 2 has it play player 2 (hard; --bot 2:easy or\n"
      "2:normal for less); choose the number of players in the menu as usual.\n"
      "\n"
      "Online: --host opens a room on the server and prints its invite link,\n"
      "http://HOST:PORT/?room=CODE; the others take seats 2 and 3 with --join LINK,\n"
      "watchers with --join LINK --watch. The host owns the menu; each guest steers\n"
      "its own worm with any key block. The server is --server URL, else the URL in\n"
      "$XDG_CONFIG_HOME/orvan/server or ~/.config/orvan/server, else\n"
      "ws://127.0.0.1:8000/. --record FILE keeps the room's keys, to replay offline.\n"
      "A seat nobody holds is played by the computer (hard; the host's --empty-seats\n"
      "easy or normal for less), or with --empty-seats none the game has only the\n"
      "seats held: the host's machine sets the menu's player count to them.\n"
      "--quick plays online now: a seat in a public room that waits for players, or a\n"
      "room of its own; once it is full, or 10 s after its last arrival, the game of\n"
      "three begins, the computer in the seats still empty.\n"
      "In a room F3 shows the network figures under the screen, and hides them.\n"
      "\n"
      "Own keys: lines 'ACTION KEY' ('#' starts a comment) in --keys FILE, else in\n"
      "$XDG_CONFIG_HOME/orvan/keys or ~/.config/orvan/keys. KEY names a key's place as\n"
      "the browser does (KeyW, Digit1, Numpad8, ArrowUp); ACTION is one of:\n";
  // Completes the sentence "ACTION is one of:" that ends the text above, so the two must stay
  // together.
  text += ActionsHelp();
  text +=
      "\n"
      "Exit status: 0 quit, 1 no graphics (it says why), 2 refused (a room out of\n"
      "reach too), 4 the room's games came apart, 255 Ctrl+Break.\n";
  return text;
}

std::string VersionText() {
  // ProgramName is made a std::string first because a string_view cannot be joined to a literal
  // with +.
  return std::string(ProgramName) + " " + ORVAN_VERSION + "\n";
}
