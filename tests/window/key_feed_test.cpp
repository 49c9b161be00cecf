// The recording's clock without a window: keys reach the program only at its waits, stamped
// with the time the headless runner's virtual clock shows there, so a recording replays
// headless to the very screen and state the window's program reached.
#include "backends/window/key_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/window_backend.h"
#include "program/program.h"
#include "recording/recording_file.h"
#include "services/active_backend.h"
#include "services/keyboard.h"
#include "state/game_state.h"
#include "support/headless_run_helper.h"

namespace {

struct Recorded : KeyRecorder {
  void Reached(const ScriptedKey& key) override {
    Keys.push_back(key);
    ++ReachedCount;
  }
  void Ended(std::int64_t ms) override { Ends.push_back(ms); }
  std::vector<ScriptedKey> Keys;  // read once the program has ended
  std::vector<std::int64_t> Ends;
  std::atomic<std::size_t> ReachedCount = 0;  // read while it runs
};

// Polls `done` until it holds; false after a bound far beyond any loaded machine's delay.
template <typename Condition>
bool Eventually(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

ScriptedKey Key(char c) {
  return ScriptedKey::Of(PcKey::Character(static_cast<std::uint8_t>(c)));
}

std::vector<std::pair<std::int64_t, char>> Stamps(const std::vector<ScriptedKey>& keys) {
  std::vector<std::pair<std::int64_t, char>> stamps;
  for (const ScriptedKey& key : keys) stamps.emplace_back(key.AtMs, static_cast<char>(key.Char));
  return stamps;
}

class KeyFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKeyboard(); }
  void TearDown() override { ResetKeyboard(); }

  // A delay of `ms` as the program asks for it, the clock read at `realMicros`.
  void Sleep(KeyFeed& feed, std::int64_t realMicros, std::int64_t ms) {
    feed.ClockRead(realMicros);
    feed.SleepStarts(realMicros + ms * 1000);
    feed.SleepEnded();
  }

  Recorded Recorder;
};

using Stamp = std::pair<std::int64_t, char>;

TEST_F(KeyFeedTest, SleepsCountTheirNominalLengthAndKeyWaitsOneMillisecond) {
  KeyFeed feed(&Recorder, std::nullopt, std::chrono::milliseconds(0));
  feed.Typed(Key('a'));  // typed before the program's first wait
  Sleep(feed, 1'000, 30);
  EXPECT_EQ(ReadKey(), 'a');
  feed.Typed(Key('b'));
  feed.Typed(Key('c'));
  EXPECT_FALSE(InputWaiting()) << "a key typed during a sleep waits for the sleep's end";
  Sleep(feed, 900'000, 30);  // the program was late by most of a second: game time is not
  feed.Typed(Key('d'));
  Sleep(feed, 950'000, 0);  // no game time: nothing is due
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_EQ(ReadKey(), 'c');
  EXPECT_FALSE(KeyPressed());

  ASSERT_TRUE(feed.WaitForKey());  // 'd' waits already: the wait ends at once
  std::thread window([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    feed.Typed(Key('e'));
  });
  EXPECT_EQ(ReadKey(), 'd');
  ASSERT_TRUE(feed.WaitForKey());
  window.join();
  EXPECT_EQ(ReadKey(), 'e');
  Sleep(feed, 2'000'000, 5);
  feed.WindowClosing();
  feed.ProgramEnded();

  const std::vector<Stamp> expected = {{30, 'a'}, {60, 'b'}, {60, 'c'}, {61, 'd'}, {62, 'e'}};
  EXPECT_EQ(Stamps(Recorder.Keys), expected);
  EXPECT_EQ(Recorder.Ends, std::vector<std::int64_t>{67}) << "the end is recorded once";
}

TEST_F(KeyFeedTest, KeysBeyondTheKeyboardsRoomInOneSleepAreNeitherTypedNorRecorded) {
  KeyFeed feed(&Recorder, std::nullopt, std::chrono::milliseconds(0));
  for (int i = 0; i < 20; ++i) feed.Typed(Key(static_cast<char>('a' + i)));
  feed.Typed({.Type = ScriptedKey::Kind::Break});  // never dropped
  Sleep(feed, 0, 255);
  ASSERT_EQ(Recorder.Keys.size(), KeyQueueCapacity + 1);
  EXPECT_EQ(Recorder.Keys[KeyQueueCapacity - 1].Char, 'a' + KeyQueueCapacity - 1);
  EXPECT_EQ(Recorder.Keys.back().Type, ScriptedKey::Kind::Break);
}

TEST_F(KeyFeedTest, AReplayDeliversItsKeysWhereTheRunnerDoesAndStopsAtItsEnd) {
  ReplayScript replay{
      {{.AtMs = 30, .Char = 'a'}, {.AtMs = 31, .Char = 'b'}, {.AtMs = 45, .Char = 'c'}}, 50};
  KeyFeed feed(nullptr, replay, std::chrono::milliseconds(0));
  feed.Typed(Key('x'));  // typed in the window: never reaches the game
  Sleep(feed, 0, 29);
  EXPECT_FALSE(InputWaiting());
  Sleep(feed, 0, 1);
  EXPECT_EQ(ReadKey(), 'a');
  ASSERT_TRUE(feed.WaitForKey());  // jumps to 31
  EXPECT_EQ(ReadKey(), 'b');
  EXPECT_FALSE(KeyPressed());
  Sleep(feed, 0, 19);  // 50: passes 45, not the end
  EXPECT_EQ(ReadKey(), 'c');
  EXPECT_FALSE(feed.ReplayOver());
  feed.ClockRead(0);
  feed.SleepStarts(1000);
  EXPECT_FALSE(feed.SleepEnded()) << "51 ms passes the recording's end";
  EXPECT_TRUE(feed.ReplayOver());
}

// The whole program on the window's backend, keys typed from another thread at random real
// moments, recorded; the recording replayed headless ends on the same screen and state. The
// menu's keys go one at a time, each once the program has read the one before, so that on a
// loaded machine none is lost to a full keyboard and the game is sure to start; the game's keys
// come at random moments whatever the program is doing.
TEST_F(KeyFeedTest, AGamePlayedAtRandomMomentsReplaysHeadlessToTheSameScreenAndState) {
  State = GameState{};
  FrameMailbox frames;
  WindowOptions options;
  options.Seed = 4242;
  options.Recorder = &Recorder;
  WindowBackend backend(
      &frames, [] {}, options);
  std::atomic<bool> ended = false;
  int code = 0;
  FrameBuffer last;
  std::thread game([&] {
    code = RunOnBackend(backend, RunProgram);
    last = CurrentScreen();
    ended = true;
  });
  auto type = [&](char c) { backend.Typed(Key(c)); };
  std::mt19937 random(7);
  auto pause = [&](int maxMs) {
    std::this_thread::sleep_for(std::chrono::microseconds(random() % (maxMs * 1000)));
  };
  std::size_t typed = 0;
  bool menuRead = true;
  for (char c : std::string("+") + std::string(29, '*') + "s ") {
    type(c);
    ++typed;
    menuRead = Eventually([&] { return Recorder.ReachedCount >= typed && !InputWaiting(); });
    if (!menuRead) break;
    pause(3);
  }
  if (!menuRead) {
    backend.Typed({.Type = ScriptedKey::Kind::Break});
    game.join();
    FAIL() << "the program never read menu key " << typed;
  }
  const std::string gameKeys = "789461238+-qweadzxctr";
  for (int i = 0; i < 150; ++i) {
    type(gameKeys[random() % gameKeys.size()]);
    pause(4);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(800));  // the worms crash meanwhile
  backend.Typed({.Type = ScriptedKey::Kind::Break});
  game.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 255);
  const GameState played = State;

  std::string script;
  for (const ScriptedKey& key : Recorder.Keys) script += ScriptLine(key) + "\n";
  ScriptRunOptions headless;
  headless.Seed = 4242;
  const ScriptRun replayed = RunScript(script, headless);
  EXPECT_EQ(replayed.Outcome.ExitCode, 255);
  EXPECT_EQ(replayed.Screen.Pixels, last.Pixels);
  EXPECT_EQ(replayed.Final.TickDelay, 1);
  EXPECT_EQ(replayed.Final.X, played.X);
  EXPECT_EQ(replayed.Final.Y, played.Y);
  EXPECT_EQ(replayed.Final.Alive, played.Alive);
  EXPECT_EQ(replayed.Final.Colour, played.Colour);
  EXPECT_EQ(replayed.Final.ResultText, played.ResultText);
  EXPECT_EQ(replayed.Outcome.TimeMs, Recorder.Ends.at(0));
}

}  // namespace
