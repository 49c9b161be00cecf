// The window program's command line: what each list of arguments asks for, and the one line
// that refuses each bad option or value.
#include "programs/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = CommandLine::Action;

// Taking a vector lets each test write its arguments as a braced list, with {} for a command line
// that has none. The list starts at the first option, without the program's name. The views point
// at string literals, so their text outlives the temporary vector.
CommandLine Parse(const std::vector<std::string_view>& arguments) {
  return ParseCommandLine(arguments);
}

// Puts a space before each argument, so an empty one still leaves a trace: {"--scale", ""} becomes
// " --scale " with a space at the end, while {"--scale="} becomes " --scale=". No arguments give
// an empty string.
std::string Joined(const std::vector<std::string_view>& arguments) {
  std::string text;
  // The view is copied into a string first because + does not join a literal and a string_view.
  for (const std::string_view argument : arguments) text += " " + std::string(argument);
  return text;
}

}  // namespace

TEST(CommandLine, OptionsAskForTheirActionAndWindow) {
  struct Case {
    std::vector<std::string_view> Arguments;
    Action What;
    bool Fullscreen;
    int Scale;  // 0: the largest that fits
  };
  // A repeated option keeps its last value: "2" and then "03" give 3, the leading zero being
  // harmless, and the --fullscreen between them still counts. Help and version do not end the
  // parsing either, so -h followed by --fullscreen yields ShowHelp with Fullscreen set.
  const Case cases[] = {
      {{}, Action::Play, false, 0},
      {{"--fullscreen"}, Action::Play, true, 0},
      {{"--scale", "1"}, Action::Play, false, 1},
      {{"--scale=8"}, Action::Play, false, 8},
      {{"--scale", "2", "--fullscreen", "--scale", "03"}, Action::Play, true, 3},
      {{"--help"}, Action::ShowHelp, false, 0},
      {{"-h", "--fullscreen"}, Action::ShowHelp, true, 0},
      {{"--scale", "4", "--version"}, Action::ShowVersion, false, 4},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the joined
  // arguments in the message tell which row it was.
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.Arguments);
    EXPECT_EQ(line.What, c.What) << Joined(c.Arguments);
    EXPECT_EQ(line.Window.Fullscreen, c.Fullscreen) << Joined(c.Arguments);
    EXPECT_EQ(line.Window.Scale, c.Scale) << Joined(c.Arguments);
    // Error must stay empty for help and version too, since only a refusal fills it.
    EXPECT_EQ(line.Error, "") << Joined(c.Arguments);
  }
}

TEST(CommandLine, RecordAndReplayTakeTheFileAsGiven) {
  // The file name is one argument with a space inside it, so the parser must not split it again.
  const CommandLine recording = Parse({"--record", "my game.txt", "--fullscreen"});
  EXPECT_EQ(recording.What, Action::Play);
  EXPECT_EQ(recording.RecordPath, "my game.txt");
  EXPECT_TRUE(recording.Window.Fullscreen);
  // Everything after the = is the value, even where it starts with a dash and looks like an
  // option.
  const CommandLine replay = Parse({"--replay=-odd name"});
  EXPECT_EQ(replay.ReplayPath, "-odd name");
  EXPECT_EQ(replay.RecordPath, "");
  // The separate and the = form mix freely in one command line, and choosing a keys file does not
  // rule out recording.
  const CommandLine keys = Parse({"--keys", "my keys", "--record=game.txt"});
  EXPECT_EQ(keys.What, Action::Play);
  EXPECT_EQ(keys.KeysPath, "my keys");
  EXPECT_EQ(keys.RecordPath, "game.txt");
  EXPECT_EQ(Parse({}).KeysPath, "") << "the default file, if there is one";
}

TEST(CommandLine, HostJoinWatchAndServerTakeTheirPlace) {
  const CommandLine host = Parse({"--host", "--server=ws://games:9000/", "--record", "room.txt"});
  EXPECT_EQ(host.What, Action::Play);
  EXPECT_TRUE(host.Host);
  EXPECT_EQ(host.ServerUrl, "ws://games:9000/");
  EXPECT_EQ(host.RecordPath, "room.txt");
  // Delay is an optional, and this checks that it holds nothing. That differs from a delay of
  // zero, which "--input-delay 0" below stores as a value with Ms 0.
  EXPECT_FALSE(host.Delay) << "no delay unless asked";
  EXPECT_TRUE(host.Udp) << "a UDP path beside the relay unless told";
  EXPECT_FALSE(Parse({"--join", "K7QXMA", "--no-udp"}).Udp);
  EXPECT_FALSE(host.RoomBackWithinMs) << "the connection's own bound unless told";
  EXPECT_EQ(Parse({"--join", "K7QXMA", "--room-back-within", "3000"}).RoomBackWithinMs, 3000);
  // --host is there because --input-delay is refused without a game to host or join. If Delay came
  // back empty, the fallback of -1 and false would match neither "auto" nor 0 nor 1000, so the
  // checks below would fail instead of reading an empty optional.
  const auto delayed = [](std::string_view value) {
    return Parse({"--host", "--input-delay", value}).Delay.value_or(InputDelay{-1, false});
  };
  EXPECT_TRUE(delayed("auto").Automatic);
  EXPECT_EQ(delayed("0").Ms, 0);
  EXPECT_EQ(delayed("1000").Ms, 1000);
  EXPECT_FALSE(delayed("1000").Automatic);
  // --watch stands before the --join it depends on, so that need can be judged only once the whole
  // list is read. The link is kept whole, with no room code cut out of it.
  const CommandLine watcher = Parse({"--watch", "--join", "http://h:1/?room=K7QXMA"});
  EXPECT_EQ(watcher.What, Action::Play);
  EXPECT_FALSE(watcher.Host);
  EXPECT_EQ(watcher.JoinLink, "http://h:1/?room=K7QXMA");
  EXPECT_TRUE(watcher.Watch);
  EXPECT_EQ(watcher.ServerUrl, "") << "the user's file, else the default";
  const CommandLine alone = Parse({});
  EXPECT_FALSE(alone.Host);
  EXPECT_EQ(alone.JoinLink, "");
}

TEST(CommandLine, EachBadArgumentIsRefusedInOneLineThatNamesIt) {
  struct Case {
    std::vector<std::string_view> Arguments;
    std::string_view Problem;  // the line without "orvan: " and the usage hint
  };
  // A value missing at the end of the list and an empty one are told apart: "--scale" needs a
  // value, while "--scale=" has one that is out of range. The argument after an option is its
  // value even with a dash in front, so "-2" gets the range message. Twenty nines exceed 64 bits
  // and must be refused, not wrapped into the range. A line break inside a value is printed as the
  // four characters \x0A, which keeps the refusal on one line. Bots are compared by player, so "2"
  // and "2:easy" clash.
  const Case cases[] = {
      {{"--fulscreen"}, "unknown option '--fulscreen'"},
      {{"-f"}, "unknown option '-f'"},
      {{"--"}, "unknown option '--'"},
      {{"-"}, "unexpected argument '-'"},
      {{"field.png"}, "unexpected argument 'field.png'"},
      {{"--scale"}, "--scale needs a value (N)"},
      {{"--keys"}, "--keys needs a value (FILE)"},
      {{"--fullscreen", "--scale"}, "--scale needs a value (N)"},
      {{"--scale", "0"}, "--scale takes a whole number from 1 to 8, not '0'"},
      {{"--host", "--room-back-within", "600001"},
       "--room-back-within takes a time from 0 to 600000 milliseconds, not '600001'"},
      {{"--scale", "9"}, "--scale takes a whole number from 1 to 8, not '9'"},
      {{"--scale", "-2"}, "--scale takes a whole number from 1 to 8, not '-2'"},
      {{"--scale", "2x"}, "--scale takes a whole number from 1 to 8, not '2x'"},
      {{"--scale", "1.5"}, "--scale takes a whole number from 1 to 8, not '1.5'"},
      {{"--scale", "+3"}, "--scale takes a whole number from 1 to 8, not '+3'"},
      {{"--scale", ""}, "--scale takes a whole number from 1 to 8, not ''"},
      {{"--scale="}, "--scale takes a whole number from 1 to 8, not ''"},
      {{"--scale", "99999999999999999999"},
       "--scale takes a whole number from 1 to 8, not '99999999999999999999'"},
      {{"--scale", "3\n--help"}, "--scale takes a whole number from 1 to 8, not '3\\x0A--help'"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value, not 'yes'"},
      {{"--help", "--colour"}, "unknown option '--colour'"},
      {{"--record", ""}, "--record needs a file name, not ''"},
      {{"--replay="}, "--replay needs a file name, not ''"},
      {{"--record", "a.txt", "--replay", "b.txt"}, "--record and --replay cannot be used together"},
      {{"--host", "--join", "K7QXMA"}, "--host and --join cannot be used together"},
      {{"--host", "--replay", "b.txt"}, "--host and --replay cannot be used together"},
      {{"--replay=b.txt", "--join", "K7QXMA"}, "--join and --replay cannot be used together"},
      {{"--watch"}, "--watch needs --join LINK"},
      {{"--host", "--watch"}, "--watch needs --join LINK"},
      {{"--server", "ws://127.0.0.1:8000/"}, "--server needs --host, --join or --quick"},
      {{"--join"}, "--join needs a value (LINK)"},
      {{"--join="}, "--join takes a non-empty value, not ''"},
      {{"--host", "--server", ""}, "--server takes a non-empty value, not ''"},
      {{"--host=yes"}, "--host takes no value, not 'yes'"},
      {{"--input-delay", "auto"}, "--input-delay needs --host, --join or --quick"},
      {{"--join", "K7QXMA", "--watch", "--input-delay=20"},
       "--input-delay and --watch cannot be used together"},
      {{"--bot", "4"}, "--bot takes PLAYER[:LEVEL], PLAYER 1-3, LEVEL easy|normal|hard, not '4'"},
      {{"--bot", "2:expert"},
       "--bot takes PLAYER[:LEVEL], PLAYER 1-3, LEVEL easy|normal|hard, not '2:expert'"},
      {{"--bot", "2:"}, "--bot takes PLAYER[:LEVEL], PLAYER 1-3, LEVEL easy|normal|hard, not '2:'"},
      {{"--bot", "2", "--bot=2:easy"}, "--bot names player 2 twice"},
      {{"--bot", "3", "--host"}, "--bot plays offline only"},
      {{"--empty-seats", "none"}, "--empty-seats needs --host or --quick"},
      {{"--quick", "--host"}, "--quick goes with neither --host nor --join"},
      {{"--quick", "--replay", "b.txt"}, "--quick and --replay cannot be used together"},
      {{"--join", "K7QXMA", "--empty-seats", "easy"}, "--empty-seats needs --host or --quick"},
      {{"--host", "--empty-seats", "some"},
       "--empty-seats takes easy, normal, hard or none, not 'some'"},
      {{"--bot", "3", "--replay", "b.txt"},
       "--bot and --replay cannot be used together: a recording holds the bots' keys"},
  };
  for (const Case& c : cases) {
    const CommandLine line = Parse(c.Arguments);
    EXPECT_EQ(line.What, Action::Refuse) << Joined(c.Arguments);
    // The whole line is compared, so its prefix, wording and closing hint are all fixed. For "-f"
    // it is "orvan: unknown option '-f'; try 'orvan --help'".
    EXPECT_EQ(line.Error, "orvan: " + std::string(c.Problem) + "; try 'orvan --help'")
        << Joined(c.Arguments);
  }
}

TEST(CommandLine, HelpShowsEveryOptionAndEveryPlayersKeys) {
  const std::string help = HelpText();
  // Each part must stand unbroken somewhere in the help, in the same case and spacing; a line
  // wrapped inside "--server URL" would fail. Their order in the text is not checked.
  for (const char* part : {"Usage: orvan [OPTION]...",
                           "--fullscreen",
                           "--scale N",
                           "-h, --help",
                           "--version",
                           "--keys FILE",
                           "player1-up-left",
                           "menu-start",
                           "escape",
                           "enter",
                           "keypad 1-9",
                           "Q W E A D",
                           "U I O J L",
                           "T R",
                           "[ P",
                           "Esc",
                           "2 refused",
                           "--host",
                           "--join LINK",
                           "--watch",
                           "--server URL",
                           "orvan/server",
                           "ws://127.0.0.1:8000/"}) {
    // find gives npos when the part is absent, and the message then names the part that is
    // missing.
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}
