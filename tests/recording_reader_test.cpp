// Recordings read as the runner and the window's replay read them: a stream within bounds, a
// recording that must name its seed and of a version this program knows, one cut off replayed
// to its last whole key and no further, and every value a message quotes shown short and
// harmless to a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "fuzz/recording_fuzz_check.h"
#include "programs/recording_session.h"
#include "recording/key_script.h"
#include "recording/script_file.h"
#include "recording/shown_argument.h"
#include "runner/runner.h"
#include "state/game_state.h"
#include "support/headless_run_helper.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string Header =
    std::string(RecordingMark) + ": orvan --replay FILE or orvan-headless FILE\n";

// The same pattern of bytes for ever (or until `fuse` bytes, so a reader that never stops
// fails the test instead of hanging it), counting what was taken.
class EndlessBytes : public std::streambuf {
 public:
  EndlessBytes(const std::string& pattern, std::uint64_t fuse) : Fuse(fuse) {
    while (Buffer.size() < 4096) Buffer += pattern;
  }
  std::uint64_t Taken = 0;

 protected:
  int_type underflow() override {
    if (Taken >= Fuse) return traits_type::eof();
    Taken += Buffer.size();
    setg(Buffer.data(), Buffer.data(), Buffer.data() + Buffer.size());
    return traits_type::to_int_type(Buffer[0]);
  }

 private:
  std::string Buffer;
  std::uint64_t Fuse;
};

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(ShownValue, IsCutShortAndEscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string Value;
    std::string Shown;
  };
  const Case cases[] = {
      {"game.txt", "'game.txt'"},
      {"", "''"},
      {"tab\there", "'tab\\x09here'"},
      {"del\x7f", "'del\\x7F'"},
      // C1 controls as UTF-8: U+009B starts a terminal command, U+0085 breaks the line.
      {"a\xC2\x9B"
       "2J",
       "'a\\xC2\\x9B2J'"},
      {"\xC2\x85", "'\\xC2\\x85'"},
      {"\xC2\x80\xC2\x9F", "'\\xC2\\x80\\xC2\\x9F'"},
      // Text-direction overrides, isolates and marks, and the line and paragraph separators.
      {"evil\xE2\x80\xAEtxt.sh", "'evil\\xE2\\x80\\xAEtxt.sh'"},
      {"\xE2\x81\xA6x\xE2\x81\xA9", "'\\xE2\\x81\\xA6x\\xE2\\x81\\xA9'"},
      {"\xE2\x80\x8F", "'\\xE2\\x80\\x8F'"},
      {"\xD8\x9C", "'\\xD8\\x9C'"},
      {"a\xE2\x80\xA8"
       "b",
       "'a\\xE2\\x80\\xA8b'"},
      // Letters of other alphabets stay as they are; bytes that are not UTF-8 are escaped.
      {"hra-\xC5\xBElut\xC3\xA1.txt", "'hra-\xC5\xBElut\xC3\xA1.txt'"},
      {"\xC2\xA0nbsp", "'\xC2\xA0nbsp'"},
      {"\xFF\xC2", "'\\xFF\\xC2'"},
      {"\xE2\x80", "'\\xE2\\x80'"},
      {"\xC0\x8A", "'\\xC0\\x8A'"},                    // a line break spelt long
      {"\xED\xA0\x80", "'\\xED\\xA0\\x80'"},           // a UTF-16 surrogate is no character
      {"\xF4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},  // past U+10FFFF
      // 64 characters at most, then how long the value was.
      {std::string(64, 'a'), "'" + std::string(64, 'a') + "'"},
      {std::string(65, 'a'), "'" + std::string(64, 'a') + "'... (65 bytes)"},
      {std::string(10'000'000, 'x'), "'" + std::string(64, 'x') + "'... (10000000 bytes)"},
      {std::string(70, '\x01'), "'" + Repeated("\\x01", 64) + "'... (70 bytes)"},
      {std::string(63, 'a') + "\xC5\xBE" + "b",
       "'" + std::string(63, 'a') + "\xC5\xBE'... (66 bytes)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(c.Value), c.Shown) << c.Value.substr(0, 60);
  }
}

TEST(ScriptBounds, AnEndlessStreamIsRefusedHavingReadLittleMoreThanTheBound) {
  struct Case {
    std::string Pattern;
    std::uint64_t MostRead;  // bytes taken from the stream before the refusal, at most
    std::string Message;
  };
  // The reader takes 4096 bytes at a time, the stream gives 4096 or a little more.
  constexpr std::uint64_t Slack = 2 * 8192;
  const Case cases[] = {
      {std::string(1, '\0'), MaxScriptLineBytes + Slack, "script line 1: longer than 512 bytes"},
      {"7", MaxScriptLineBytes + Slack, "script line 1: longer than 512 bytes"},
      {"0 113\n", MaxScriptBytes + Slack, "longer than 4194304 bytes"},
      {"\n", MaxScriptBytes + Slack, "longer than 4194304 bytes"},
      {"# a comment line\n", MaxScriptBytes + Slack, "longer than 4194304 bytes"},
  };
  for (const Case& c : cases) {
    EndlessBytes bytes(c.Pattern, std::uint64_t{1} << 30);
    std::istream input(&bytes);
    std::string error;
    EXPECT_FALSE(ParseScript(input, error)) << c.Pattern;
    EXPECT_LE(bytes.Taken, c.MostRead) << c.Pattern;
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
    EXPECT_LT(error.size(), 80u) << error;
  }
}

class RecordingFiles : public ScratchFolder {
 protected:
  RecordingFiles() : ScratchFolder("orvan-reader") {}
};

// What is not a regular file is refused at once, never opened to wait on it.
TEST_F(RecordingFiles, OnlyARegularFileIsRead) {
  const std::string fifo = (Dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string Path;
    std::string Reason;
  };
  const Case cases[] = {
      {fifo, "a named pipe, not a file"},
      {"/dev/zero", "a device, not a file"},
      {"/dev/full", "a device, not a file"},
      {"/dev/null", "a device, not a file"},
      {Dir.string(), "Is a directory"},
      {(Dir / "missing").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    for (const bool recording : {false, true}) {
      std::string error;
      EXPECT_FALSE(ReadScriptFile(c.Path, error, {.Recording = recording})) << c.Path;
      const std::string expected = std::string("cannot read ") +
                                   (recording ? "the recording '" : "script '") + c.Path +
                                   "': " + c.Reason;
      EXPECT_EQ(error, expected);
    }
  }
}

// A sparse gigabyte reads as zeros: refused at its first line's bound, at once.
TEST_F(RecordingFiles, AHugeFileIsRefusedAtItsBound) {
  const std::string sparse = (Dir / "sparse").string();
  {
    const int fd = open(sparse.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);
  }
  std::string error;
  EXPECT_FALSE(ReadScriptFile(sparse, error));
  EXPECT_EQ(error, "'" + sparse + "': script line 1: longer than 512 bytes");

  std::string lines;
  while (lines.size() <= MaxScriptBytes) lines += "0 113\n";
  EXPECT_FALSE(ReadScriptFile(Write("long.txt", lines), error));
  EXPECT_NE(error.find("longer than 4194304 bytes"), std::string::npos) << error;
}

TEST_F(RecordingFiles, ARecordingNamesItsSeedAndAKnownVersion) {
  struct Case {
    std::string Text;
    bool ViaReplay;       // read as orvan --replay reads it, a recording whatever it says
    std::string Refusal;  // empty: read
  };
  const Case cases[] = {
      {Header + "version 1\nseed 5\nsize 640x480\n0 115\n9 end\n", false, ""},
      {Header + "seed 5\n0 115\n9 end\n", false, ""},  // no version line: version 1
      {Header + "size 640x480\n0 115\n9 end\n", false, "the recording has no 'seed' line"},
      {"size 640x480\n0 115\n9 end\n", true, "the recording has no 'seed' line"},
      {"0 115\n9 end\n", false, ""},  // a key script may leave it out
      {Header + "version 2\nseed 5\n0 115\n9 end\n", false,
       "recording line 2: version 2 is a recording format this program does not know (it "
       "reads version 1)"},
      {Header + "version 0\n", false, "recording line 2: version 0 is a recording format"},
      {"version 7\n", true, "recording line 1: version 7 is a recording format"},
      {"version 7\n", false, "script line 1: version 7 is a recording format"},
      {Header + "version one\n", false, "recording line 2: version 'one' is not a version"},
      {Header + "seed 5\nversion 1\n", false, "recording line 3: 'version' must come first"},
      {Header + "version 1\nversion 1\nseed 5\n", false, "'version' must come first"},
      {Header + "version 1 2\n", false, "recording line 2: expected 'version' and one value"},
      {Header + "seed 5\n0 115\nversion 1\n", false, "'version' must come before the first key"},
      {"", true, "empty, so there is no recording in it"},
      {"\n\n", true, "the recording has no 'seed' line"},
      // Only the first line says so.
      {"\n" + Header + "0 115\n", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Write("r" + std::to_string(n++), c.Text);
    std::string error;
    const auto script = ReadScriptFile(path, error, {.Recording = c.ViaReplay});
    if (c.Refusal.empty()) {
      EXPECT_TRUE(script) << c.Text << error;
    } else {
      EXPECT_FALSE(script) << c.Text;
      EXPECT_EQ(error.rfind("'" + path + "': ", 0), 0u) << error;
      EXPECT_NE(error.find(c.Refusal), std::string::npos) << c.Text << "\n" << error;
    }
  }
}

// A line of a file is quoted 16 characters at most, whatever it holds.
TEST_F(RecordingFiles, AMessageQuotesAShortExcerptOfTheFile) {
  std::string binary =
      "\x7f"
      "ELF\x02\x01\x01";
  for (int i = 0; i < 300; ++i) binary += static_cast<char>(i * 37);
  struct Case {
    std::string Text;
    std::string Message;
  };
  const Case cases[] = {
      {binary, "recording line 1: '\\x7FELF\\x02\\x01\\x01\\x00%J"},
      {"root:x:0:0:root:/root:/bin/bash\n",
       "recording line 1: 'root:x:0:0:root:'... (31 bytes) "
       "is not a time"},
      {"seed " + std::string(400, '9') + "\n",
       "recording line 1: seed '9999999999999999'... (400 "
       "bytes) is not"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = Write("e" + std::to_string(n++), c.Text);
    WindowOptions options;
    std::string error;
    EXPECT_FALSE(LoadReplay(path, options, error));
    EXPECT_NE(error.find(c.Message), std::string::npos) << error;
    EXPECT_LT(error.size(), 200u) << error;
    EXPECT_EQ(std::count_if(error.begin(), error.end(),
                            [](unsigned char b) { return b < 0x20 || b >= 0x7F; }),
              0)
        << error;
  }
}

// A two-player game whose worms go on by themselves after the last key at 2600 ms until one
// crashes and "Vyhral hrac c.1" shows; recorded to the result at 7786 ms.
const std::string GameKeys =
    "0 43\n1 42\n2 42\n3 42\n4 115\n10 32\n300 119\n310 56\n900 100\n1000 54\n1500 120\n"
    "1700 50\n2500 97\n2600 52\n";
const std::string Game = Header + "version 1\nseed 5\nsize 640x480\n" + GameKeys + "7786 end\n";

bool Discard(const std::string&, const std::vector<std::uint8_t>&) {
  return true;
}

struct Replayed {
  RunnerResult Result;
  std::string Out;
  GameState Final;
};

Replayed RunRecording(const std::string& text) {
  std::istringstream in(text);
  std::ostringstream out;
  std::ostringstream err;
  const RunnerStreams io{in, out, err, Discard};
  Replayed replayed;
  replayed.Result = RunRunner({"-"}, io);
  replayed.Out = out.str() + err.str();
  replayed.Final = State;
  return replayed;
}

// The whole lines of `text`, without its header.
std::string WholeKeyLines(const std::string& text) {
  std::string keys;
  std::istringstream lines(text.substr(0, text.rfind('\n') + 1));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] >= '0' && line[0] <= '9' && line.find("end") == std::string::npos)
      keys += line + "\n";
  }
  return keys;
}

// Cut at every byte: what replays is the key script of the whole lines before the cut, stopped
// at its last key's moment, and never the result the worms would have reached by themselves.
TEST_F(RecordingFiles, ARecordingCutAnywhereReplaysToItsLastWholeKeyAndNoFurther) {
  const Replayed whole = RunRecording(Game);
  ASSERT_EQ(whole.Result.Status, 0) << whole.Out;
  ASSERT_EQ(whole.Out, "stopped: waiting for a key at 7786 ms\n");
  ASSERT_EQ(whole.Final.ResultText, "Vyhral hrac c.1");

  const std::size_t seedEnd = Game.find("seed 5\n") + 7;
  const std::size_t endLine = Game.find("7786 end");
  for (std::size_t cut = 0; cut < Game.size(); ++cut) {
    const std::string text = Game.substr(0, cut);
    const Replayed replayed = RunRecording(text);
    if (cut < seedEnd) {
      // A recording without its seed line replays nothing (once its first line says what it is).
      if (cut >= Header.size()) {
        EXPECT_EQ(replayed.Result.Status, 2) << "cut at " << cut << ": " << replayed.Out;
      }
      continue;
    }
    const std::string keys = WholeKeyLines(text);
    std::int64_t lastMs = 0;
    if (!keys.empty()) {
      const std::string last = keys.substr(keys.rfind('\n', keys.size() - 2) + 1);
      lastMs = std::stoll(last);
    }
    ScriptRunOptions model;
    model.Seed = 5;
    model.UntilMs = lastMs;
    const ScriptRun expected = RunScript(keys, model);
    ASSERT_TRUE(replayed.Result.Outcome) << "cut at " << cut << ": " << replayed.Out;
    EXPECT_EQ(replayed.Result.Status, 3) << "cut at " << cut;
    EXPECT_EQ(replayed.Out,
              "stopped: recording cut off at " + std::to_string(expected.Outcome.TimeMs) + " ms\n")
        << "cut at " << cut;
    EXPECT_GE(expected.Outcome.TimeMs, lastMs);
    EXPECT_EQ(replayed.Final.LastKey, expected.Final.LastKey) << "cut at " << cut;
    EXPECT_EQ(replayed.Final.X, expected.Final.X) << "cut at " << cut;
    EXPECT_EQ(replayed.Final.Y, expected.Final.Y) << "cut at " << cut;
    EXPECT_TRUE(replayed.Result.Outcome->Screen.Pixels == expected.Screen.Pixels)
        << "cut at " << cut;
    EXPECT_EQ(replayed.Final.ResultText, "") << "cut at " << cut << ": a result made up";

    // The window's replay reads it to the same end.
    if (cut % 7 == 0 || cut >= endLine) {
      const std::string path = Write("cut.txt", text);
      WindowOptions window;
      std::string error;
      ASSERT_TRUE(LoadReplay(path, window, error)) << error;
      ASSERT_TRUE(window.Replay);
      EXPECT_TRUE(window.Replay->CutOff);
      EXPECT_EQ(window.Replay->EndMs, lastMs) << "cut at " << cut;
      EXPECT_EQ(window.Replay->Keys.size(),
                static_cast<std::size_t>(std::count(keys.begin(), keys.end(), '\n')));
    }
  }
}

// "4313 1" is what is left of "4313 119": the key 1 was never typed.
TEST(CutRecording, ALastLineWithoutItsLineBreakIsNeverTyped) {
  std::istringstream text(Header + "seed 1\n0 115\n4313 1");
  std::string error;
  const auto script = ParseScript(text, error);
  ASSERT_TRUE(script) << error;
  ASSERT_EQ(script->Keys.size(), 1u);
  EXPECT_EQ(script->Keys[0].Char, 115);
  EXPECT_TRUE(script->CutOff);
  EXPECT_EQ(script->EndMs, 0);
  // A key script written by hand may end without a line break.
  std::istringstream handWritten("0 115\n4313 1");
  const auto keys = ParseScript(handWritten, error);
  ASSERT_TRUE(keys) << error;
  EXPECT_EQ(keys->Keys.size(), 2u);
  EXPECT_FALSE(keys->CutOff);
  EXPECT_FALSE(keys->EndMs);
}

// However the bytes come, a script reads the same.
TEST(ScriptReaderFeed, ReadsTheSameInPiecesOfAnySize) {
  std::istringstream whole(Game);
  std::string error;
  const auto once = ParseScript(whole, error);
  ASSERT_TRUE(once) << error;
  for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u}) {
    ScriptReader reader;
    for (std::size_t at = 0; at < Game.size(); at += piece) {
      ASSERT_TRUE(reader.Feed(std::string_view(Game).substr(at, piece))) << reader.Error();
    }
    const auto pieces = reader.Finish();
    ASSERT_TRUE(pieces) << reader.Error();
    EXPECT_EQ(pieces->Keys.size(), once->Keys.size()) << piece;
    EXPECT_EQ(pieces->EndMs, 7786);
    EXPECT_EQ(pieces->Seed, 5u);
    EXPECT_TRUE(pieces->Recording);
    EXPECT_FALSE(pieces->CutOff);
  }
}

// The reader's fuzz rules on a real recording cut at every byte and changed at random, as a
// fuzzer would start from it.
TEST(RecordingFuzzRules, HoldForEveryCutAndThousandsOfChangedBytes) {
  auto check = [](const std::string& bytes) {
    return CheckRecordingBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  };
  for (std::size_t cut = 0; cut <= Game.size(); ++cut) {
    ASSERT_EQ(check(Game.substr(0, cut)), "") << "cut at " << cut;
  }
  std::mt19937 random(19);
  std::uniform_int_distribution<std::size_t> place(0, Game.size() - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int i = 0; i < 3000; ++i) {
    std::string changed = Game;
    for (int n = 1 + i % 4; n > 0; --n) changed[place(random)] = static_cast<char>(byte(random));
    ASSERT_EQ(check(changed), "") << changed;
  }
  for (const std::string& edge :
       {std::string(3000, '\0'), std::string(100, '7') + "\n", Header + std::string(2100, '\n')}) {
    EXPECT_EQ(check(edge), "") << edge.substr(0, 40);
  }
}

}  // namespace
