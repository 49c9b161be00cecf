// The headless runner as tools use it: its command line, script errors and output files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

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
    Dir = fs::temp_directory_path() /
          ("orvan-runner-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Runs orvan-headless with `args`; SCRIPT text goes to a file named by {script} in args.
  Invocation Run(const std::string& args, const std::string& script = "") {
    const fs::path scriptPath = Dir / "keys.txt";
    std::ofstream(scriptPath) << script;
    std::string command = std::string(ORVAN_HEADLESS_EXE) + " " + args;
    for (auto at = command.find("{script}"); at != std::string::npos; at = command.find("{script}"))
      command.replace(at, 8, scriptPath.string());
    for (auto at = command.find("{dir}"); at != std::string::npos; at = command.find("{dir}"))
      command.replace(at, 5, Dir.string());
    command += " >" + (Dir / "out").string() + " 2>" + (Dir / "err").string();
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
      {"--png", "", "--png needs a value"},
      {"--speed 3 {script}", "", "unknown option '--speed'"},
      {"", "", "no SCRIPT"},
      {"{script} {script}", "", "only one SCRIPT"},
      {"{dir}/missing.txt", "", "cannot read script"},
  };
  for (const Case& c : cases) {
    const Invocation run = Run(c.Args, c.Script);
    EXPECT_EQ(run.Status, 2) << c.Args << " / " << c.Script;
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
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
  ASSERT_EQ(Run(args, script).Status, 0);
  const std::string png = ReadAll(Dir / "a.png");
  const std::string pgm = ReadAll(Dir / "a.pgm");
  const std::string json = ReadAll(Dir / "a.json");
  ASSERT_EQ(Run(args, script).Status, 0);
  EXPECT_EQ(ReadAll(Dir / "a.png"), png);
  EXPECT_EQ(ReadAll(Dir / "a.pgm"), pgm);
  EXPECT_EQ(ReadAll(Dir / "a.json"), json);

  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(pgm.substr(0, 14), "P5\n320 200\n15\n");
  EXPECT_EQ(pgm.size(), 14u + 320 * 200);
  for (const char* field : {"\"PlayerCount\":2", "\"TickDelay\":30", "\"X\":[", "\"Y\":[",
                            "\"Alive\":[", "\"Colour\":[", "\"Direction\":[\"", "\"LastKey\":",
                            "\"MenuKey\":115", "\"ResultText\":\"", "\"TimeMs\":"}) {
    EXPECT_NE(json.find(field), std::string::npos) << field << " in " << json;
  }
}

TEST_F(Runner, ReadsTheScriptFromStandardInput) {
  const Invocation run = Run("- < {script}", "3 81\n");
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out, "ended: exit 0 at 3 ms\n");
}
