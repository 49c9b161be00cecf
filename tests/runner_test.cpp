// The headless runner as tools use it: its command line, script errors and output files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "backends/headless/headless_run.h"
#include "backends/shared/palette.h"
#include "recording/key_script.h"
#include "runner/arguments.h"
#include "runner/outputs.h"
#include "services/colours.h"
#include "support/headless_run_helper.h"
#include "support/output_decoders.h"

namespace {

// The lines the usage takes, as the runner prints it after a refusal.
long UsageLines() {
  const std::string_view usage = RunnerUsage;
  return std::count(usage.begin(), usage.end(), '\n') + 1;
}

namespace fs = std::filesystem;

struct Invocation {
  int Status = -1;
  std::string Out;
  std::string Err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps two test runs at once (two builds, two checkouts) apart; the name
    // stays short, so a message shows it whole.
    Dir = fs::temp_directory_path() / ("orvan-runner-" + std::to_string(getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Runs orvan-headless with `args`; SCRIPT text goes to a file named by {script} in args.
  // Standard output goes to `out` in Dir unless `stdoutPath` names another file.
  Invocation Run(const std::string& args, const std::string& script = "",
                 const std::string& stdoutPath = "") {
    const fs::path scriptPath = Dir / "keys.txt";
    std::ofstream(scriptPath) << script;
    std::string command = std::string(ORVAN_HEADLESS_EXE) + " " + args;
    for (auto at = command.find("{script}"); at != std::string::npos; at = command.find("{script}"))
      command.replace(at, 8, scriptPath.string());
    for (auto at = command.find("{dir}"); at != std::string::npos; at = command.find("{dir}"))
      command.replace(at, 5, Dir.string());
    command += " >" + (stdoutPath.empty() ? (Dir / "out").string() : stdoutPath) + " 2>" +
               (Dir / "err").string();
    Invocation result;
    const int raw = std::system(command.c_str());
    result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.Out = ReadAll(Dir / "out");
    result.Err = ReadAll(Dir / "err");
    return result;
  }

  fs::path Dir;
};

}  // namespace

TEST_F(Runner, BadLinesAndOptionsAreNamedAndNothingRuns) {
  struct Case {
    std::string Args;
    std::string Script;
    std::string Message;
  };
  const Case cases[] = {
      {"{script}", "0 113\nten 113\n", "script line 2"},
      {"{script}", "50 113\n10 113\n", "script line 2: time 10 is earlier"},
      {"{script}", "# start\n\n0 256\n", "script line 3"},
      {"{script}", "0 0 300\n", "script line 1"},
      {"{script}", "0 113 5\n", "script line 1"},
      {"{script}", "-5 113\n", "script line 1"},
      {"{script}", "0 brake\n", "script line 1"},
      {"--size 319x200 {script}", "", "--size"},
      {"--size 640x4097 {script}", "", "--size"},
      {"--size 640 {script}", "", "--size"},
      {"--seed -1 {script}", "", "--seed"},
      {"--until soon {script}", "", "--until"},
      {"--png", "", "--png needs a value (FILE)"},
      {"--png= {script}", "", "--png needs a file name, not ''"},
      {"--state '' {script}", "", "--state needs a file name, not ''"},
      {"--indices '' --png {dir}/a.png {script}", "", "--indices needs a file name, not ''"},
      {"--fail-graphics=1 {script}", "", "--fail-graphics takes no value, not '1'"},
      {"-s {script}", "", "unknown option '-s'"},
      {"--speed 3 {script}", "", "unknown option '--speed'"},
      {"--input-delay 5 {script}", "", "--input-delay goes with --host or --join"},
      {"--bot 0 {script}", "", "--bot takes PLAYER[:LEVEL]"},
      {"--bot 1:hard --bot 1 {script}", "", "--bot names player 1 twice"},
      {"--bot 2 --join http://h:1/?room=K7QXMA {script}", "", "--bot plays offline only"},
      {"--agent 4=true {script}", "", "--agent takes PLAYER=COMMAND, PLAYER 1-3, not '4=true'"},
      {"--agent 2= {script}", "", "--agent takes PLAYER=COMMAND"},
      {"--agent true {script}", "", "--agent takes PLAYER=COMMAND"},
      {"--agent 2=true --agent 2=false {script}", "", "--agent names player 2 twice"},
      {"--bot 3 --agent 3=true {script}", "", "player 3 has both --bot and --agent"},
      {"--agent 1=true --host http://h:1/ {script}", "", "--agent plays offline only"},
      {"--agent 1=true --sync-test 2 {script}", "", "--agent and --sync-test cannot be used"},
      {"--agent-limit 0 {script}", "", "--agent-limit takes a time from 1 to 600000 milliseconds"},
      {"--empty-seats hard {script}", "", "--empty-seats goes with --host or --quick"},
      {"--host http://h:1/ --empty-seats 3 {script}", "", "--empty-seats takes easy, normal"},
      {"--join http://h:1/?room=K7QXMA --watch --input-delay auto {script}", "",
       "--input-delay and --watch cannot be used together"},
      {"", "", "no SCRIPT"},
      {"{script} {script}", "", "only one SCRIPT"},
      {"{dir}/missing.txt", "", "cannot read script '" + Dir.string() + "/missing.txt'"},
      {"{dir}", "", "cannot read script '" + Dir.string() + "': Is a directory"},
      // The latest time is the one the virtual clock converts to microseconds safely.
      {"--until 1000000000001 {script}", "",
       "--until takes a time from 0 to 1000000000000 milliseconds, not '1000000000001'"},
      {"--until 9223372036854775807 {script}", "", "--until"},
      {"{script}", "1000000000001 113\n", "script line 1"},
      // Digits only, no sign, for every number.
      {"--until -0 {script}", "",
       "--until takes a time from 0 to 1000000000000 milliseconds, not '-0'"},
      {"--seed -0 {script}", "", "--seed takes a number from 0 to 4294967295, not '-0'"},
      {"--seed +1 {script}", "", "--seed takes a number from 0 to 4294967295, not '+1'"},
      {"--size +320x200 {script}", "", "--size"},
      {"--size 320x-0200 {script}", "", "--size"},
      {"{script}", "-0 113\n", "script line 1: '-0'"},
      {"{script}", "0 -0\n", "script line 1"},
      {"{script}", "0 +113\n", "script line 1"},
      {"{script}", "0 -0 72\n", "script line 1"},
      {"{script}", "0 0 -0\n", "script line 1"},
      // A value with a line break or another control character is shown escaped.
      {"--size '320x200\n' {script}", "",
       "--size takes WxH from 320x200 to 4096x4096, not '320x200\\x0A'"},
      {"--seed '1\t' {script}", "", "--seed takes a number from 0 to 4294967295, not '1\\x09'"},
      {"'--x\033' {script}", "", "unknown option '--x\\x1B'"},
      {"{script}", "0\001 113\n", "script line 1: '0\\x01' is not"},
      // Recordings: the header before the first key, at most one of each, nothing after the end.
      {"{script}", "\x89PNG\r\n\x1a\n", "keys.txt': script line 1"},
      {"{script}", "seed 1\n0 113\nseed 2\n", "script line 3: 'seed' must come before"},
      {"{script}", "seed 1\nseed 1\n", "script line 2: a second 'seed'"},
      {"{script}", "seed -1\n", "script line 1: seed '-1'"},
      {"{script}", "seed 4294967296\n", "script line 1: seed"},
      {"{script}", "seed\n", "script line 1: expected 'seed' and one value"},
      {"{script}", "size 640x480\nsize 800x600\n", "script line 2: a second 'size'"},
      {"{script}", "size 100x100\n", "script line 1: size '100x100'"},
      {"{script}", "0 113\n50 end\n60 113\n", "script line 3: nothing may follow"},
      {"{script}", "50 113\n40 end\n", "script line 2: time 40 is earlier"},
      {"--stats {script}", "", "--stats goes with --host or --join"},
      {"--sync-test 0 {script}", "",
       "--sync-test takes a number of resume points from 1 to 100, not '0'"},
      {"--sync-test 101 {script}", "", "--sync-test takes a number of resume points"},
      {"--sync-test {script}", "", "--sync-test takes a number of resume points"},
      {"--sync-test 8 --host http://h:1/ {script}", "",
       "--sync-test plays a script offline: it goes with neither --host nor --join"},
  };
  for (const Case& c : cases) {
    const Invocation run = Run(c.Args, c.Script);
    EXPECT_EQ(run.Status, 2) << c.Args << " / " << c.Script;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    // The message on one line, then the usage.
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1 + UsageLines()) << run.Err;
    EXPECT_EQ(run.Out, "") << "nothing runs for " << c.Args;
  }
}

TEST_F(Runner, LastLineSaysHowTheRunEnded) {
  struct Case {
    std::string Args;
    std::string Script;
    int Status;
    std::string LastLine;
  };
  const Case cases[] = {
      {"{script}", "40 113 # q\n", 0, "ended: exit 0 at 40 ms\n"},
      {"{script}", "7 break\n", 255, "ended: exit 255 at 7 ms\n"},
      {"--fail-graphics {script}", "0 113\n", 1, "ended: exit 1 at 0 ms\n"},
      {"{script}", "5 43\n", 0, "stopped: waiting for a key at 5 ms\n"},
      {"--until 100 {script}", "0 115\n10 32\n", 0, "stopped: time limit at 100 ms\n"},
      {"--until 100 {script}", "500 113\n", 0, "stopped: time limit at 100 ms\n"},
      {"--until=100 {script}", "500 113\n", 0, "stopped: time limit at 100 ms\n"},
      // Ticks end at 1 + 30k ms: Esc at 1982 waits for the tick ending at 2011, read in it,
      // and the game ends after it, at 2041.
      {"--seed 1 {script}", "0 115\n1 32\n1982 27\n", 0, "stopped: waiting for a key at 2041 ms\n"},
      {"--until 1000000000000 {script}", "0 43\n", 0, "stopped: waiting for a key at 0 ms\n"},
      {"--until 1000000000000 {script}", "1000000000000 113\n", 0,
       "ended: exit 0 at 1000000000000 ms\n"},
      // Leading zeros are digits like any other.
      {"--seed 007 --until 0100 {script}", "00 00 081\n", 0, "ended: exit 0 at 0 ms\n"},
      // A recording's end is a time limit; --until may only stop it sooner.
      {"{script}", "seed 3\n0 115\n10 32\n100 end\n", 0, "stopped: time limit at 100 ms\n"},
      {"--until 50 {script}", "0 115\n10 32\n100 end\n", 0, "stopped: time limit at 50 ms\n"},
      {"--until 500 {script}", "0 115\n10 32\n100 end\n", 0, "stopped: time limit at 100 ms\n"},
  };
  for (const Case& c : cases) {
    const Invocation run = Run(c.Args, c.Script);
    EXPECT_EQ(run.Status, c.Status) << c.Args << " / " << c.Script;
    EXPECT_EQ(run.Out, c.LastLine) << c.Args << " / " << c.Script;
  }
}

TEST_F(Runner, WritesScreenIndicesAndStateByteIdenticallyForTheSameSeed) {
  const std::string script = "0 43\n0 115\n10 32\n500 27\n";  // two players, a game, Esc
  const std::string args =
      "--seed 7 --size 320x200 --png {dir}/a.png --indices {dir}/a.pgm --state {dir}/a.json "
      "{script}";
  const Invocation first = Run(args, script);
  ASSERT_EQ(first.Status, 0);
  const std::string png = ReadAll(Dir / "a.png");
  const std::string pgm = ReadAll(Dir / "a.pgm");
  const std::string json = ReadAll(Dir / "a.json");
  ASSERT_EQ(Run(args, script).Status, 0);
  EXPECT_EQ(ReadAll(Dir / "a.png"), png);
  EXPECT_EQ(ReadAll(Dir / "a.pgm"), pgm);
  EXPECT_EQ(ReadAll(Dir / "a.json"), json);
  // A recording's header stands for --seed and --size, which override it.
  const std::string header = "seed 7\nsize 320x200\n";
  ASSERT_EQ(Run("--png {dir}/b.png --state {dir}/b.json {script}", header + script).Status, 0);
  EXPECT_EQ(ReadAll(Dir / "b.png"), png);
  EXPECT_EQ(ReadAll(Dir / "b.json"), json);
  ASSERT_EQ(Run("--seed 8 --size 320x200 --state {dir}/c.json {script}", header + script).Status,
            0);
  EXPECT_NE(ReadAll(Dir / "c.json"), json) << "another seed, other places for the worms";
  // NAME=VALUE is NAME VALUE.
  ASSERT_EQ(
      Run("--seed=7 --size=320x200 --png={dir}/d.png --state={dir}/d.json {script}", script).Status,
      0);
  EXPECT_EQ(ReadAll(Dir / "d.png"), png);
  EXPECT_EQ(ReadAll(Dir / "d.json"), json);

  // The same run in this process is what the files must hold, decoded.
  ScriptRunOptions options;
  options.Width = 320;
  options.Height = 200;
  options.Seed = 7;
  const ScriptRun run = RunScript(script, options);
  EXPECT_EQ(first.Out, DescribeOutcome(run.Outcome) + "\n");

  int maxValue = 0;
  const DecodedImage indices = DecodePgm(pgm, maxValue);
  EXPECT_EQ(indices.Width, 320);
  EXPECT_EQ(indices.Height, 200);
  EXPECT_EQ(maxValue, 15);
  EXPECT_TRUE(indices.Samples == run.Screen.Pixels) << "the stored indices, row by row";

  const DecodedImage shown = DecodePng(png);
  ASSERT_EQ(shown.Width, 320);
  ASSERT_EQ(shown.Height, 200);
  int wrong = 0;
  for (std::size_t i = 0; i < run.Screen.Pixels.size(); ++i) {
    const Rgb expected = ShownColour(run.Screen.Pixels[i], run.Screen.Background);
    wrong += shown.Samples[3 * i] != expected.Red || shown.Samples[3 * i + 1] != expected.Green ||
             shown.Samples[3 * i + 2] != expected.Blue;
  }
  EXPECT_EQ(wrong, 0) << "every pixel as seen, index 0 in the background colour";

  const GameState& state = run.Final;
  const nlohmann::json fields = nlohmann::json::parse(json);
  EXPECT_EQ(fields.size(), 13u);
  EXPECT_EQ(fields.at("PlayerCount"), 2);
  EXPECT_EQ(fields.at("TickDelay"), 30);
  for (int i = 1; i <= MaxPlayers; ++i) {
    EXPECT_EQ(fields.at("X").at(i - 1), state.X[i]) << "player " << i;
    EXPECT_EQ(fields.at("Y").at(i - 1), state.Y[i]) << "player " << i;
    EXPECT_EQ(fields.at("Alive").at(i - 1), state.Alive[i]) << "player " << i;
    EXPECT_EQ(fields.at("Colour").at(i - 1), state.Colour[i]) << "player " << i;
    EXPECT_EQ(fields.at("Direction").at(i - 1), std::string(1, state.Direction[i]))
        << "player " << i;
  }
  for (const char* list : {"X", "Y", "Alive", "Colour", "Direction"})
    EXPECT_EQ(fields.at(list).size(), 3u) << list;
  EXPECT_EQ(fields.at("LastKey"), state.LastKey);
  EXPECT_EQ(fields.at("MenuKey"), 115);
  EXPECT_EQ(fields.at("ResultText"), state.ResultText);
  EXPECT_EQ(fields.at("GraphDriver"), state.GraphDriver);
  EXPECT_EQ(fields.at("GraphMode"), state.GraphMode);
  EXPECT_EQ(fields.at("TimeMs"), run.Outcome.TimeMs);
}

// Each colour by its name in a row, once over a black and once over a dark grey background:
// each shows as the PC shows it, and Black (index 0) in the background's colour.
TEST(ScreenPng, ShowsEveryColourAsThePcShowsIt) {
  struct Named {
    int Index;
    std::uint32_t Rgb;
  };
  const Named colours[16] = {
      {Black, 0x000000},    {Blue, 0x0000AA},         {Green, 0x00AA00},      {Cyan, 0x00AAAA},
      {Red, 0xAA0000},      {Magenta, 0xAA00AA},      {Brown, 0xAA5500},      {LightGray, 0xAAAAAA},
      {DarkGray, 0x555555}, {LightBlue, 0x5555FF},    {LightGreen, 0x55FF55}, {LightCyan, 0x55FFFF},
      {LightRed, 0xFF5555}, {LightMagenta, 0xFF55FF}, {Yellow, 0xFFFF55},     {White, 0xFFFFFF}};
  for (const Named background : {colours[Black], colours[DarkGray]}) {
    FrameBuffer screen;
    screen.Width = 16;
    screen.Height = 1;
    screen.Background = static_cast<std::uint8_t>(background.Index);
    for (const Named& colour : colours)
      screen.Pixels.push_back(static_cast<std::uint8_t>(colour.Index));
    const std::vector<std::uint8_t> png = EncodeScreenPng(screen);
    const DecodedImage shown = DecodePng(std::string(png.begin(), png.end()));
    ASSERT_EQ(shown.Width, 16);
    ASSERT_EQ(shown.Height, 1);
    for (int i = 0; i < 16; ++i) {
      const std::uint32_t expected = i == 0 ? background.Rgb : colours[i].Rgb;
      const std::uint32_t rgb = static_cast<std::uint32_t>(shown.Samples[3 * i]) << 16 |
                                shown.Samples[3 * i + 1] << 8 | shown.Samples[3 * i + 2];
      EXPECT_EQ(rgb, expected) << "colour " << i << " over background " << background.Index;
    }
  }
}

// Every byte of a text reaches a JSON parser as the character of that code; what is not
// printable ASCII, and the quote and backslash, are escaped.
TEST(StateJson, EscapesEveryByteAParserReadsBack) {
  GameState state;
  std::string expected;
  for (int c = 0; c < 256; ++c) {
    state.ResultText += static_cast<char>(c);
    if (c < 0x80) {
      expected += static_cast<char>(c);
    } else {
      expected += static_cast<char>(0xC0 | c >> 6);
      expected += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  const std::string json = EncodeStateJson(state, 0);
  EXPECT_EQ(nlohmann::json::parse(json).at("ResultText"), expected);
  for (std::size_t i = 0; i + 1 < json.size(); ++i)
    EXPECT_TRUE(json[i] >= 0x20 && json[i] < 0x7F) << "byte " << i << " of the JSON text";

  state.ResultText = " ~\x7f\x1f\"\\";
  EXPECT_NE(EncodeStateJson(state, 0).find(R"("ResultText":" ~\u007f\u001f\"\\")"),
            std::string::npos)
      << "printable ASCII stays as it is, the rest as \\u00XX";
}

// A whole 640 x 480 screen of runs of one colour deflates to some kilobytes.
TEST_F(Runner, ScreenPngIsDeflated) {
  ASSERT_EQ(Run("--seed 2 --png {dir}/menu.png {script}", "").Status, 0);
  const std::string png = ReadAll(Dir / "menu.png");
  EXPECT_EQ(DecodePng(png).Width, 640);
  EXPECT_LT(png.size(), 64u * 1024);
}

TEST_F(Runner, AnOutputThatFailsOnlyWhenClosedIsAnError) {
  for (const char* option : {"--png", "--indices", "--state"}) {
    const Invocation run = Run(std::string(option) + " /dev/full {script}", "0 113\n");
    EXPECT_EQ(run.Status, 2) << option;
    EXPECT_EQ(run.Err, "orvan-headless: cannot write '/dev/full': No space left on device\n")
        << option;
  }
  const Invocation run = Run("{script}", "0 113\n", "/dev/full");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err, "orvan-headless: cannot write standard output: No space left on device\n");
}

// Every output that failed, standard output too, in one line; the rest are written all the same.
TEST_F(Runner, OutputsThatFailAreNamedInOneLine) {
  const Invocation run =
      Run("--png /dev/full --indices {dir}/a.pgm --state {dir}/none/a.json {script}", "0 113\n",
          "/dev/full");
  EXPECT_EQ(run.Status, 2);
  EXPECT_EQ(run.Err,
            "orvan-headless: cannot write 3 outputs: '/dev/full' (No space left on "
            "device), '" +
                (Dir / "none/a.json").string() +
                "' (No such file or directory), standard output (No space left on "
                "device)\n");
  EXPECT_EQ(ReadAll(Dir / "a.pgm").substr(0, 3), "P5\n");
}

// --help and --version answer a command line that is right as a whole, SCRIPT or none.
TEST_F(Runner, HelpAndVersionAnswerOnStandardOutput) {
  const Invocation help = Run("--help");
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Err, "");
  EXPECT_TRUE(help.Out.starts_with(std::string(RunnerUsage) + "\n")) << help.Out;
  for (const char* option :
       {"--size WxH", "--seed N", "--until MS", "--fail-graphics", "--png FILE", "--indices FILE",
        "--state FILE", "--stats", "--sync-test N", "-h, --help", "--version", "Exit status:"}) {
    EXPECT_NE(help.Out.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(Run("-h {script}").Out, help.Out);
  EXPECT_EQ(Run("--seed 1 {script} --help").Out, help.Out);

  const Invocation version = Run("--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Err, "");
  EXPECT_TRUE(version.Out.starts_with("orvan-headless ")) << version.Out;
  EXPECT_EQ(std::count(version.Out.begin(), version.Out.end(), '\n'), 1) << version.Out;
  EXPECT_EQ(version.Out.find_first_not_of("0123456789.\n", 15), std::string::npos) << version.Out;

  for (const char* args : {"--help --speed 3", "--version=2", "--help --png"}) {
    const Invocation refused = Run(args);
    EXPECT_EQ(refused.Status, 2) << args;
    EXPECT_EQ(refused.Out, "") << args;
  }
}

TEST(RunnerScript, CountsLinesPastTwoToTheThirtyFirst) {
  std::istringstream script("0 113\n\n0 ten\n");
  std::string error;
  EXPECT_FALSE(ParseScript(script, error, {.FirstLine = std::uint64_t{1} << 31}));
  EXPECT_EQ(error.substr(0, 23), "script line 2147483650:");
}

TEST_F(Runner, ReadsTheScriptFromStandardInput) {
  const Invocation run = Run("- < {script}", "3 81\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "ended: exit 0 at 3 ms\n");
}

// A script by name must be a regular file, standard input must be open and no directory, and
// whatever comes is read within bounds: each refused at once in one short line.
TEST_F(Runner, SpecialFilesAndAClosedStandardInputAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo((Dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::string Args;
    std::string Script;
    std::string Message;
  };
  const Case cases[] = {
      {"{dir}/fifo", "",
       "cannot read script '" + Dir.string() + "/fifo': a named pipe, not a file"},
      {"/dev/zero", "", "cannot read script '/dev/zero': a device, not a file"},
      {"- <&-", "", "cannot read script '-': standard input is closed"},
      {"- <{dir}", "", "cannot read script '-': standard input: Is a directory"},
      {"- </dev/zero", "", "'-': script line 1: longer than 512 bytes"},
      {"{script}", std::string(10'000'000, '7') + " 113\n", "script line 1: longer than 512"},
      {"{script}", "0 " + std::string(500, 'x') + "\n", "script line 1: expected 'MS CODE'"},
      {"{script}", std::string(500, 'x') + "\n",
       "script line 1: 'xxxxxxxxxxxxxxxx'... (500 bytes) is not a time"},
  };
  for (const Case& c : cases) {
    const Invocation run = Run(c.Args, c.Script);
    EXPECT_EQ(run.Status, 2) << c.Args;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err.substr(0, 300);
    EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1 + UsageLines())
        << run.Err.substr(0, 300);
    // A short message beside the usage, however long the bad line.
    EXPECT_LT(run.Err.size(), 170 + std::string_view(RunnerUsage).size()) << c.Args;
    EXPECT_EQ(run.Out, "") << c.Args;
  }
}

// A recording (its first line says so) names its seed; without its end line it was cut off, and
// replays to its last whole key, where its last line says so, with exit status 3.
// Going back and playing again changes nothing of the run: the same last line, status and
// outputs as a plain run, after a line that says how much was played again.
TEST_F(Runner, ASyncTestSaysItFoundNoDifferenceAndWritesWhatAPlainRunWrites) {
  const std::string golden = std::string(ORVAN_GOLDEN_DIR) + "/esc_then_next_game.keys";
  const std::string outputs = " --png {dir}/a.png --state {dir}/a.json ";
  const Invocation plain = Run("--seed 3" + outputs + golden);
  const std::string png = ReadAll(Dir / "a.png");
  const std::string json = ReadAll(Dir / "a.json");
  const Invocation sync = Run("--seed 3 --sync-test 4" + outputs + golden);
  EXPECT_EQ(sync.Status, plain.Status);
  EXPECT_EQ(sync.Err, "");
  const auto firstLineEnd = sync.Out.find('\n') + 1;
  EXPECT_TRUE(sync.Out.starts_with("sync test: 20 resume points, ")) << sync.Out;
  EXPECT_TRUE(sync.Out.substr(0, firstLineEnd).ends_with(" played again, no difference\n"))
      << sync.Out;
  EXPECT_EQ(sync.Out.substr(firstLineEnd), plain.Out);
  EXPECT_EQ(ReadAll(Dir / "a.png"), png);
  EXPECT_EQ(ReadAll(Dir / "a.json"), json);
}

TEST_F(Runner, ACutRecordingStopsAtItsLastKeyAndSaysSo) {
  const std::string header = "# Kolvar Orvan recording: orvan --replay FILE\nversion 1\n";
  struct Case {
    std::string Args;
    std::string Script;
    int Status;
    std::string Out;  // the last line, or (status 2) a part of the one-line refusal
  };
  const Case cases[] = {
      {"{script}", header + "seed 3\n0 115\n10 32\n", 3, "stopped: recording cut off at 10 ms\n"},
      // The line being written when the recording was cut ("2000 27" began) is left out.
      {"{script}", header + "seed 3\n0 115\n10 32\n2000 2", 3,
       "stopped: recording cut off at 10 ms\n"},
      {"{script}", header + "seed 3\n0 115\n10 32\n2000 e", 3,
       "stopped: recording cut off at 10 ms\n"},
      {"{script}", header + "seed 3\n", 3, "stopped: recording cut off at 0 ms\n"},
      // Cut where the colours screen waits for its key: the run stops there, in the same words.
      {"{script}", header + "seed 3\n0 115\n", 3, "stopped: recording cut off at 0 ms\n"},
      {"{script}", header + "seed 3\n0 115\n10 32\n2000 27\n2000 end\n", 0,
       "stopped: time limit at 2000 ms\n"},
      {"{script}", header + "seed 3\n0 113\n", 0, "ended: exit 0 at 0 ms\n"},
      {"--until 5 {script}", header + "seed 3\n0 115\n10 32\n", 0, "stopped: time limit at 5 ms\n"},
      // The same keys with no header are a key script, which runs on after its last key.
      {"--seed 3 --until 2000 {script}", "0 115\n10 32\n", 0, "stopped: time limit at 2000 ms\n"},
      {"{script}", header + "0 115\n10 end\n", 2, "the recording has no 'seed' line"},
      {"--seed 3 {script}", header + "0 115\n10 end\n", 2, "the recording has no 'seed' line"},
      {"{script}", "# Kolvar Orvan recording\nversion 9\nseed 3\n", 2,
       "recording line 2: version 9 is a recording format this program does not know"},
  };
  for (const Case& c : cases) {
    const Invocation run = Run(c.Args, c.Script);
    EXPECT_EQ(run.Status, c.Status) << c.Args << " / " << c.Script;
    if (c.Status == 2) {
      EXPECT_NE(run.Err.find(c.Out), std::string::npos) << run.Err;
      EXPECT_EQ(run.Out, "");
    } else {
      EXPECT_EQ(run.Out, c.Out) << c.Args << " / " << c.Script;
    }
  }
}
