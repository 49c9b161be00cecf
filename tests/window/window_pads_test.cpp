// Pads in the window, with SDL's virtual game controllers and no display (SDL's dummy video
// driver): two pads and the keyboard play a whole game together, recorded as --record records
// it, and a pad pulled out and plugged in again mid-game keeps its player while nothing stops.
// The headless runner's replay of the recording ends on the very screen and state the window's
// program reached. In a room the window hosts on orvan-server, the pads type the menu's keys
// while the program waits in the menu, though every wait of a seated machine has a deadline.
// The test waits only for what it can see: a virtual pad's update callback says when the window
// has read the pads, the recorder says when a key has reached the program.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/window/window.h"
#include "program/program.h"
#include "programs/recording_session.h"
#include "room_client/room_connection.h"
#include "room_client/udp_room_link.h"
#include "runner/runner.h"
#include "server_process.h"
#include "services/active_backend.h"
#include "state/game_state.h"
#include "virtual_pad.h"

namespace {

using Clock = std::chrono::steady_clock;

// Polls `done` until it holds; false after a bound far beyond any loaded machine's delay.
template <typename Condition>
bool Eventually(Condition done, std::chrono::seconds bound = std::chrono::seconds(30)) {
  const auto deadline = Clock::now() + bound;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// The file recorder --record uses, and every key it is told, for the test to watch.
class WatchedRecorder final : public KeyRecorder {
 public:
  explicit WatchedRecorder(std::unique_ptr<KeyRecorder> file) : File(std::move(file)) {}
  void Reached(const ScriptedKey& key) override {
    File->Reached(key);
    std::lock_guard guard(Lock);
    Keys.push_back(key);
    Count = Keys.size();
  }
  void Ended(std::int64_t ms) override { File->Ended(ms); }
  void Discard() override { File->Discard(); }

  std::vector<ScriptedKey> KeysSoFar() {
    std::lock_guard guard(Lock);
    return Keys;
  }
  std::atomic<std::size_t> Count = 0;

 private:
  std::unique_ptr<KeyRecorder> File;
  std::mutex Lock;
  std::vector<ScriptedKey> Keys;
};

// A virtual pad the test waits on: SDL reads every pad at each of the window's reads of them.
class TestPad : public VirtualPad {
 public:
  // Returns once the window has read the pads after this moment, all of a read.
  bool Settle() {
    const int seen = Reads();
    return Eventually([&] { return Reads() >= seen + 2; });
  }
  // Down, read, up, read: one press as the window sees it.
  bool Press(SDL_GameControllerButton button) {
    Set(button, true);
    const bool read = Settle();
    Set(button, false);
    return read && Settle();
  }
};

void TypeOnKeyboard(SDL_Scancode scancode, Uint16 modifiers = KMOD_NONE) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

constexpr Sint16 Full = 32767;

class WindowPadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The dummy driver's window never has the focus, without which SDL drops a pad's input as
    // it drops the keyboard's.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    Recording = std::filesystem::temp_directory_path() /
                ("orvan-pads-" + std::to_string(getpid()) + ".txt");
    std::filesystem::remove(Recording);
    std::string error;
    auto file = StartRecording(Recording.string(), Options, error);
    ASSERT_NE(file, nullptr) << error;
    Recorder = std::make_unique<WatchedRecorder>(std::move(file));
    Options.Recorder = Recorder.get();
  }
  void TearDown() override { std::filesystem::remove(Recording); }

  // Returns once `count` keys have reached the program.
  bool Reached(std::size_t count) {
    return Eventually([&] { return Recorder->Count >= count; });
  }
  // A press that the program reads: held until its key has reached the program.
  bool PressAndReach(TestPad& pad, SDL_GameControllerButton button) {
    const std::size_t before = Recorder->Count;
    pad.Set(button, true);
    const bool reached = Reached(before + 1);
    pad.Set(button, false);
    return reached && pad.Settle();
  }
  bool TypeAndReach(SDL_Scancode scancode) {
    const std::size_t before = Recorder->Count;
    TypeOnKeyboard(scancode);
    return Reached(before + 1);
  }

  std::filesystem::path Recording;
  WindowOptions Options;
  std::unique_ptr<WatchedRecorder> Recorder;
};

// Player 1 on the first pad, player 2 on the second, player 3 on the keyboard's letters: the
// menu set from the pads (one player more from a pad and one from the keyboard, a faster game,
// start and on past the colours), play steered by d-pads, sticks and the letters, colours
// changed by the shoulders, player 2's pad pulled out and plugged in again, on to the result,
// then Ctrl+Break in the menu.
TEST_F(WindowPadsTest, TwoPadsAndTheKeyboardPlayAGameThatReplaysHeadlessToTheSameEnd) {
  std::atomic<bool> ended = false;
  std::string failure;  // the players' thread's first failure
  std::size_t keysBeforeReconnection = 0;
  std::thread players([&] {
    auto check = [&](bool ok, const char* what) {
      if (!ok && failure.empty()) failure = what;
      return ok;
    };
    TestPad one;
    if (!check(one.Attached(), "no virtual pad") || !check(one.Settle(), "pad 1 never read")) {
      TypeOnKeyboard(SDL_SCANCODE_PAUSE, KMOD_LCTRL);
      return;
    }
    auto two = std::make_unique<TestPad>();  // opened after the first: player 2's
    bool ok = check(two->Attached() && two->Settle(), "pad 2 never read");
    // The menu: 3 players at TickDelay 15, started from pad 2, the colours left from pad 1.
    ok = ok && check(PressAndReach(one, SDL_CONTROLLER_BUTTON_DPAD_RIGHT), "pad: one more");
    ok = ok && check(TypeAndReach(SDL_SCANCODE_KP_PLUS), "keyboard: one more");
    for (int i = 0; i < 15 && ok; ++i) {
      ok = check(PressAndReach(*two, SDL_CONTROLLER_BUTTON_DPAD_UP), "pad: faster");
    }
    ok = ok && check(PressAndReach(*two, SDL_CONTROLLER_BUTTON_A), "pad: start");
    ok = ok && check(PressAndReach(one, SDL_CONTROLLER_BUTTON_A), "pad: past the colours");
    // Play: headings 45 degrees apart by turns, so that no worm doubles back onto its trail.
    for (int round = 0; round < 6 && ok; ++round) {
      one.Set(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
      if (round % 2 == 1) one.Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);  // up-right
      two->Stick(round % 2 == 0 ? 0 : -Full, -Full);                        // up, then up-left
      ok = check(one.Settle() && two->Settle(), "pads not read in play");
      one.Set(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
      one.Set(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
      two->Stick(0, 0);
      ok = ok && check(TypeAndReach(round % 2 == 0 ? SDL_SCANCODE_I : SDL_SCANCODE_O),
                       "keyboard: player 3");
      ok = ok && check(one.Press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) &&
                           two->Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
                       "pads: colours");
    }
    // Pad 2 goes; once the window has read the pads without it, it comes back as player 2's.
    two.reset();
    ok = ok && check(one.Settle() && one.Settle(), "pads not read after pad 2 went");
    keysBeforeReconnection = Recorder->Count;
    two = std::make_unique<TestPad>();
    ok = ok && check(two->Attached() && two->Settle(), "pad 2 never read again");
    for (int round = 0; round < 4 && ok; ++round) {
      two->Set(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
      if (round % 2 == 0) two->Set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
      ok = check(two->Settle(), "pad 2 not read after it came back");
      two->Set(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
      two->Set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
      ok = ok && check(TypeAndReach(round % 2 == 0 ? SDL_SCANCODE_U : SDL_SCANCODE_I),
                       "keyboard: player 3 after pad 2 came back");
    }
    // The worms go on to the result by themselves; A there goes on (Enter) to the menu.
    const auto gaveUp = Clock::now() + std::chrono::seconds(60);
    std::size_t looked = Recorder->Count;
    bool left = false;
    while (ok && !left && Clock::now() < gaveUp) {
      ok = check(one.Press(SDL_CONTROLLER_BUTTON_A), "pad 1 not read while waiting");
      const auto keys = Recorder->KeysSoFar();
      for (; looked < keys.size(); ++looked) left = left || keys[looked].Char == '\r';
    }
    check(left, "no result left with A");
    one.Unplug();
    two.reset();
    TypeOnKeyboard(SDL_SCANCODE_PAUSE, KMOD_LCTRL);
    ended = true;
  });
  const int code = RunInWindow(RunProgram, Options);
  players.join();
  ASSERT_TRUE(failure.empty()) << failure;
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 255);
  const GameState played = State;
  const FrameBuffer shown = CurrentScreen();

  // What reached the program from where: the pads' own keys are there.
  std::string typed;
  for (const ScriptedKey& key : Recorder->KeysSoFar()) typed += static_cast<char>(key.Char);
  EXPECT_NE(typed.find("++***************s"), std::string::npos) << typed;
  EXPECT_NE(typed.find_first_of("89"), std::string::npos) << "pad 1's d-pad steered player 1";
  EXPECT_NE(typed.find_first_of("wq"), std::string::npos) << "pad 2's stick steered player 2";
  EXPECT_NE(typed.find('+', typed.find('s')), std::string::npos) << "pad 1's shoulder";
  EXPECT_NE(typed.find('r'), std::string::npos) << "pad 2's shoulder";
  EXPECT_NE(typed.find_first_of("wq", keysBeforeReconnection), std::string::npos)
      << "pad 2 steered player 2 after it came back: " << typed.substr(keysBeforeReconnection);
  EXPECT_EQ(typed.find_first_of("7123456"), std::string::npos) << "no heading but those typed";

  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const RunnerStreams io{in, out, err,
                         [](const std::string&, const std::vector<std::uint8_t>&) { return true; }};
  const RunnerResult replayed = RunRunner({Recording.string()}, io);
  ASSERT_TRUE(replayed.Outcome.has_value()) << err.str();
  EXPECT_EQ(replayed.Status, 255) << out.str();
  EXPECT_EQ(replayed.Outcome->Screen.Pixels, shown.Pixels);
  EXPECT_EQ(State.PlayerCount, 3);
  EXPECT_EQ(State.TickDelay, 15);
  EXPECT_EQ(State.X, played.X);
  EXPECT_EQ(State.Y, played.Y);
  EXPECT_EQ(State.Alive, played.Alive);
  EXPECT_EQ(State.Colour, played.Colour);
  EXPECT_EQ(State.Direction, played.Direction);
  EXPECT_EQ(State.ResultText, played.ResultText);
  EXPECT_FALSE(State.ResultText.empty()) << "the game reached its result";
}

// The host's window in a room of its own, both pads plugged in: in the menu, pad 2's up-left
// is the menu's faster game and one player fewer, not player 2's up-left heading, which is Q
// there and would end the host's program. Ctrl+Break ends it once the pads are out, on the menu
// the pads' keys left.
TEST_F(WindowPadsTest, AHostsSecondPadTypesTheMenusKeysInTheMenuNotAHeading) {
  const std::filesystem::path site = Recording.string() + ".site";
  std::filesystem::create_directories(site);
  ServerProcess server(ORVAN_SERVER_EXE, {"--site", site.string()});
  ASSERT_NE(server.Port(), 0) << "orvan-server did not start";
  std::string problem;
  const RoomAddress address{"127.0.0.1", std::to_string(server.Port()), ""};
  auto connection =
      RoomConnection::Open(address, {RoomOp::Host, {}}, std::chrono::seconds(10), problem);
  ASSERT_NE(connection, nullptr) << problem;
  UdpRoomLink link(std::move(connection), address, false);
  WindowRoom room;
  room.Link = &link;
  room.Title = "pads in the menu";
  room.Game.Seat = link.Welcome().Seat;
  room.Game.Seed = Options.Seed;  // the recording's header names it
  room.Game.Recorder = Recorder.get();
  Options.Room = std::move(room);
  Options.Recorder = nullptr;  // the room's merged keys are the recording

  std::atomic<bool> ended = false;
  std::string failure;  // the players' thread's first failure
  std::thread players([&] {
    auto check = [&](bool ok, const char* what) {
      if (!ok && failure.empty()) failure = what;
      return ok;
    };
    TestPad one;
    bool ok = check(one.Attached() && one.Settle(), "pad 1 never read");
    TestPad two;  // opened after the first: player 2's
    ok = ok && check(two.Attached() && two.Settle(), "pad 2 never read");
    // A key from the keyboard reaches the program once it waits in the menu.
    ok = ok && check(TypeAndReach(SDL_SCANCODE_KP_PLUS), "keyboard: one more");
    if (ok) {
      const std::size_t before = Recorder->Count;
      two.Set(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
      two.Set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
      // Q ends the program: once it has come there is nothing more to wait for.
      const auto quitTyped = [&] {
        const auto keys = Recorder->KeysSoFar();
        return std::any_of(keys.begin() + static_cast<std::ptrdiff_t>(before), keys.end(),
                           [](const ScriptedKey& key) { return key.Char == 'q'; });
      };
      ok = check(Eventually([&] { return quitTyped() || Recorder->Count >= before + 2; }),
                 "pad 2's up-left typed nothing in the menu");
      two.Set(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
      two.Set(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
      ok = ok && check(!quitTyped(), "pad 2's up-left typed Q in the menu");
      ok = ok && check(two.Settle(), "pad 2 not read after its up-left");
    }
    one.Unplug();
    two.Unplug();
    // Unless the program has ended already.
    if (ok) TypeOnKeyboard(SDL_SCANCODE_PAUSE, KMOD_LCTRL);
    ended = ok;
  });
  const int code = RunInWindow(RunProgram, Options);
  players.join();
  server.Stop();
  std::filesystem::remove_all(site);
  const std::vector<ScriptedKey> keys = Recorder->KeysSoFar();
  std::string typed;
  for (const ScriptedKey& key : keys) {
    if (key.Type == ScriptedKey::Kind::Character) typed += static_cast<char>(key.Char);
  }
  ASSERT_TRUE(failure.empty()) << failure << "; the room's keys: " << typed;
  ASSERT_TRUE(ended);
  EXPECT_EQ(code, 255);
  const GameState played = State;
  const FrameBuffer shown = CurrentScreen();

  // The menu's keys for the d-pad's up and left, in the order the pad's reads gave them: from 1
  // player at a tick of 30 ms, 2 players, then 1 at 29 ms. The Break ends this machine's
  // program, not the room's: no key of the room's.
  ASSERT_EQ(keys.size(), 3u) << typed;
  EXPECT_TRUE(typed == "+*-" || typed == "+-*") << typed;
  EXPECT_EQ(played.PlayerCount, 1);
  EXPECT_EQ(played.TickDelay, 29);

  // orvan-headless draws the same from the room's keys and the Break that ended this machine's
  // program (a machine's own Break is no key of the room's). The room's clock stands still
  // while the menu waits, so the recording ends at the moment of its last key; the Break came
  // once the menu had read them all, a moment later on the headless clock.
  std::ifstream file(Recording);
  std::string script;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || std::isdigit(static_cast<unsigned char>(line[0])) == 0) continue;
    const std::size_t end = line.find(" end");
    script += end == std::string::npos
                  ? line + "\n"
                  : std::to_string(std::stoll(line.substr(0, end)) + 1) + " break\n";
  }
  std::istringstream in(script);
  std::ostringstream out;
  std::ostringstream err;
  const RunnerStreams io{in, out, err,
                         [](const std::string&, const std::vector<std::uint8_t>&) { return true; }};
  const RunnerResult replayed = RunRunner({"--seed", std::to_string(*Options.Seed), "-"}, io);
  ASSERT_TRUE(replayed.Outcome.has_value()) << err.str();
  EXPECT_EQ(replayed.Status, 255) << script << out.str();
  EXPECT_EQ(replayed.Outcome->Screen.Pixels, shown.Pixels) << script;
  EXPECT_EQ(State.PlayerCount, played.PlayerCount);
  EXPECT_EQ(State.TickDelay, played.TickDelay);
}

}  // namespace
