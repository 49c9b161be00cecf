#pragma once
// The window program's command line, read without opening anything, so tests can call it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "backends/window/window.h"
#include "bots/bot_level.h"
#include "online/input_delay.h"
#include "options/bot_option.h"

struct CommandLine {
  enum class Action { Play, ShowHelp, ShowVersion, Refuse };
  Action What = Action::Play;
  WindowOptions Window;
  std::string RecordPath;  // --record: the run is written there
  std::string ReplayPath;  // --replay: a recording shown instead of playing
  std::string KeysPath;    // --keys: the players' own keys; empty: the default file, if any
  bool Host = false;       // --host: a new room, seat 1
  bool Quick = false;      // --quick: a seat in a public room that waits, or a new one
  std::string JoinLink;    // --join: an invite link, or a room's code on the server
  bool Watch = false;      // --watch: with --join, a watcher's place
  bool Udp = true;         // --no-udp: the server's relay alone, no UDP path beside it
  std::optional<std::int64_t> RoomBackWithinMs;  // --room-back-within; none: the default
  std::string ServerUrl;  // --server; empty: the user's configured server, else the default
  std::optional<InputDelay> Delay;           // --input-delay
  std::vector<BotSeat> Bots;                 // --bot: the players the computer plays
  std::optional<EmptySeatsWord> EmptySeats;  // --empty-seats: with --host
  std::string Error;  // Refuse: one line naming the bad option or value, and the usage hint
};

// Reads the arguments that follow the program's name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// What --help prints: the usage, the options and the keys in short.
std::string HelpText();
// What --version prints: "orvan X.Y.Z".
std::string VersionText();
