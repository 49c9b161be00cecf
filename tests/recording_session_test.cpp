// orvan --record and --replay before the window opens: a recording that cannot be replayed is
// refused in one line naming the file and the line, and a recording never overwrites a file.
#include "programs/recording_session.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class RecordingSession : public ScratchFolder {
 protected:
  RecordingSession() : ScratchFolder("orvan-recording") {}
};

TEST_F(RecordingSession, ABadRecordingIsRefusedInOneLineNamingTheFileAndTheLine) {
  struct Case {
    std::string Text;  // none: the file is missing
    std::string Message;
  };
  const Case cases[] = {
      {"", "cannot read the recording"},
      {"\x89PNG\r\n\x1a\n\0\0", "recording line 1"},
      {"seed 12\nseed twelve\n", "recording line 2: a second 'seed'"},
      {"seed -3\n", "recording line 1: seed '-3'"},
      {"seed 1\nsize 800x600\n0 115\n", "its size line says 800x600"},
      {"seed 1\n100 115\n90 32\n", "recording line 3: time 90 is earlier"},
      {"0 115\n10 end\n20 32\n", "recording line 3: nothing may follow"},
      // Without its seed a replay would draw other starting places, and another winner.
      {"size 640x480\n0 115\n10 end\n", "the recording has no 'seed' line"},
      {"\n", "the recording has no 'seed' line"},
      {"version 2\nseed 1\n", "recording line 1: version 2 is a recording format"},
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

// An empty file or a directory is no recording, and the message says which.
TEST_F(RecordingSession, AnEmptyFileOrADirectoryIsRefusedForWhatItIs) {
  const std::string empty = Write("empty.txt", "");
  struct Case {
    std::string Path;
    std::string Message;
  };
  const Case cases[] = {
      {empty, "'" + empty + "': empty, so there is no recording in it"},
      {Dir.string(), "cannot read the recording '" + Dir.string() + "': Is a directory"},
  };
  for (const Case& c : cases) {
    WindowOptions options;
    std::string error;
    EXPECT_FALSE(LoadReplay(c.Path, options, error));
    EXPECT_EQ(error, c.Message);
    EXPECT_FALSE(options.Replay);
  }
}

// A run that never started (no room for the header, no graphics) leaves no file behind, so the
// same name can be given again.
TEST_F(RecordingSession, ARecordingOfARunThatNeverStartedIsNotKept) {
  const std::string full = (Dir / "full.txt").string();
  {
    // A file size limit of a few bytes stands for a full disk: the header cannot be written.
    rlimit before = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = before;
    tight.rlim_cur = 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    WindowOptions options;
    std::string error;
    const auto recorder = StartRecording(full, options, error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(recorder);
    EXPECT_EQ(error.rfind("cannot write '" + full + "': ", 0), 0u) << error;
  }
  EXPECT_FALSE(fs::exists(full)) << "a failed start leaves no file";

  const std::string unplayed = (Dir / "unplayed.txt").string();
  WindowOptions options;
  std::string error;
  auto recorder = StartRecording(unplayed, options, error);
  ASSERT_TRUE(recorder) << error;
  ASSERT_TRUE(fs::exists(unplayed));
  testing::internal::CaptureStderr();
  recorder->Discard();
  recorder->Ended(0);  // the program still ends as without graphics
  recorder.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(unplayed));
  EXPECT_TRUE(StartRecording(unplayed, options, error)) << "the name is free again: " << error;
}

// The recording's folder deleted during the game: at the end, one line says it is lost.
TEST_F(RecordingSession, ARecordingDeletedDuringTheGameIsToldLostAtTheEnd) {
  const fs::path folder = Dir / "games";
  fs::create_directories(folder);
  const std::string path = (folder / "game.txt").string();
  for (const bool deleted : {false, true}) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    WindowOptions options;
    std::string error;
    auto recorder = StartRecording(path, options, error);
    ASSERT_TRUE(recorder) << error;
    recorder->Reached({.AtMs = 1, .Char = 's'});
    if (deleted) fs::remove_all(folder);
    recorder->Reached({.AtMs = 9, .Char = ' '});
    testing::internal::CaptureStderr();
    recorder->Ended(20);
    const std::string said = testing::internal::GetCapturedStderr();
    if (deleted) {
      EXPECT_EQ(said,
                "orvan: the recording '" + path + "' is lost: it was deleted during the game\n");
    } else {
      EXPECT_EQ(said, "");
      std::ifstream file(path);
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      EXPECT_NE(text.find("\n9 32\n20 end\n"), std::string::npos) << text;
    }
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

  std::ifstream file(path);
  std::string first;
  std::string second;
  std::getline(file, first);
  std::getline(file, second);
  EXPECT_EQ(first.rfind("# Kolvar Orvan recording: ", 0), 0u) << first;
  EXPECT_EQ(second, "version 1") << "the format's version comes first in the header";

  WindowOptions replay;
  ASSERT_TRUE(LoadReplay(path, replay, error)) << error;
  EXPECT_EQ(replay.Seed, recording.Seed);
  ASSERT_TRUE(replay.Replay);
  ASSERT_EQ(replay.Replay->Keys.size(), 3u);
  EXPECT_EQ(replay.Replay->Keys[1].Scan, 72);
  EXPECT_EQ(replay.Replay->Keys[2].Type, ScriptedKey::Kind::Break);
  EXPECT_EQ(replay.Replay->EndMs, 41);
  EXPECT_FALSE(replay.Replay->CutOff);
}

}  // namespace
