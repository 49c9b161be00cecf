#pragma once
// The program in a real window.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "input/key_file.h"
#include "online/online_game.h"
#include "recording/key_recorder.h"
#include "recording/replay_script.h"
#include "room_client/udp_room_link.h"
#include "services/key_source.h"

// Online: a place in a room, where the program is played as every machine of the room plays it.
struct WindowRoom {
  UdpRoomLink* Link = nullptr;  // not owned; left when the program ends or the window goes
  OnlineOptions Game;
  std::string Title;  // what the window's title says of the room
  // Program thread, as the game starts (`game` then) and once it has ended (null): the room's
  // recording learns the room's seed from it.
  std::function<void(const OnlineGame* game)> Playing = [](const OnlineGame*) {};
};

// How the window starts; filled from the game's command line.
struct WindowOptions {
  bool Fullscreen = false;
  int Scale = 0;  // a whole factor, lowered to the largest that fits; 0: the largest that fits
  std::optional<std::uint32_t> Seed;  // none: from the time of day when the program asks
  KeyRecorder* Recorder = nullptr;    // not owned; null: nothing is recorded
  std::optional<ReplayScript> Replay;
  KeyBindings Keys;                // the players' own keys; empty: every key as it is
  std::optional<WindowRoom> Room;  // none: the program alone, on this keyboard
  KeySources Sources;              // computer players, asked at every tick; not owned
  std::string TitleNote;           // after the title: which players the computer plays
};

// Runs the program with the screen in a real window and returns the process exit code.
// Ctrl-Break ends with 255, closing the window with 0, failing graphics with 1; in a room, a
// game that came apart from the others' with DesyncExitCode.
int RunInWindow(int (*program)(), const WindowOptions& options);
