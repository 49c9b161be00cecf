// orvan --record and --replay before the window opens: a recording that cannot be replayed is
// refused in one line naming the file and the line, and a recording never overwrites a file.
#include "programs/recording_session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class RecordingSession : public ::testing::Test {
 protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("orvan-recording-" + std::to_string(::getpid()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = Dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  fs::path Dir;
};

TEST_F(RecordingSession, ABadRecordingIsRefusedInOneLineNamingTheFileAndTheLine) {
  struct Case {
    std::string Text;  // none: the file is missing
    std::string Message;
  };
  const Case cases[] = {
      {"", "cannot read the recording"},
      {"\x89PNG\r\n\x1a\n\0\0", "script line 1"},
      {"seed 12\nseed twelve\n", "script line 2: a second 'seed'"},
      {"seed -3\n", "script line 1: seed '-3'"},
      {"size 800x600\n0 115\n", "its size line says 800x600"},
      {"seed 1\n100 115\n90 32\n", "script line 3: time 90 is earlier"},
      {"0 115\n10 end\n20 32\n", "script line 3: nothing may follow"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "bad-" + std::to_string(n++) + ".txt";
    const std::string path = c.Text.empty() ? (Dir / name).string() : Write(name, c.Text);
    WindowOptions options;
    std::string error;
    EXPECT_FALSE(LoadReplay(path, options, error)) << c.Text;
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(options.Replay) << "nothing runs for " << c.Text;
  }
}

TEST_F(RecordingSession, ARecordingIsCreatedNewWithItsHeaderAndReadBack) {
  const std::string path = (Dir / "game.txt").string();
  WindowOptions recording;
  std::string error;
  {
    auto recorder = StartRecording(path, recording, error);
    ASSERT_TRUE(recorder) << error;
    ASSERT_TRUE(recording.Seed);
    EXPECT_EQ(recording.Recorder, recorder.get());
    recorder->Reached({.AtMs = 1, .Char = '+'});
    recorder->Reached({.AtMs = 40, .Type = ScriptedKey::Kind::Extended, .Scan = 72});
    recorder->Reached({.AtMs = 41, .Type = ScriptedKey::Kind::Break});
    recorder->Ended(41);
  }
  WindowOptions again;
  EXPECT_FALSE(StartRecording(path, again, error)) << "an existing file is kept";
  EXPECT_NE(error.find("exists already"), std::string::npos) << error;
  fs::create_symlink(Dir / "elsewhere.txt", Dir / "link.txt");
  EXPECT_FALSE(StartRecording((Dir / "link.txt").string(), again, error));
  EXPECT_FALSE(fs::exists(Dir / "elsewhere.txt")) << "no link is followed";

  WindowOptions replay;
  ASSERT_TRUE(LoadReplay(path, replay, error)) << error;
  EXPECT_EQ(replay.Seed, recording.Seed);
  ASSERT_TRUE(replay.Replay);
  ASSERT_EQ(replay.Replay->Keys.size(), 3u);
  EXPECT_EQ(replay.Replay->Keys[1].Scan, 72);
  EXPECT_EQ(replay.Replay->Keys[2].Type, ScriptedKey::Kind::Break);
  EXPECT_EQ(replay.Replay->EndMs, 41);
}

}  // namespace
