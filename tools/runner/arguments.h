#pragma once
// The runner's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_backend.h"
#include "bots/bot_level.h"
#include "online/input_delay.h"
#include "options/bot_option.h"
#include "recording/key_script.h"
#include "runner/agent_player.h"

struct RunnerArguments {
  enum class Action { Run, ShowHelp, ShowVersion };
  Action What = Action::Run;
  HeadlessOptions Options;  // Keys not yet filled: they come from the script
  bool SizeGiven = false;   // --size, which overrides a recording's size
  std::string ScriptPath;   // "-" for standard input
  std::string PngPath;
  std::string IndicesPath;
  std::string StatePath;
  // Online: a seat in a room on orvan-server, the script's keys typed at their moments of real
  // time; a watcher types nothing. The merged keys of the room are written to RecordPath.
  std::string HostUrl;   // a server's address: a new room there
  std::string JoinUrl;   // an invite link, URL?room=CODE
  std::string QuickUrl;  // a server's address: a quick match there
  bool Watch = false;
  bool Udp = true;                               // --no-udp: the server's relay alone
  std::optional<std::int64_t> RoomBackWithinMs;  // --room-back-within; none: the default
  std::string RecordPath;
  InputDelay Delay;  // --input-delay
  bool DelayGiven = false;
  bool Stats = false;  // online: network figures each second and at the end
  // --sync-test: going back this many resume points at each one and playing again.
  std::optional<int> SyncTestPoints;
  std::vector<BotSeat> Bots;                 // --bot: players the computer plays, in player order
  std::vector<AgentSeat> Agents;             // --agent: players outside programs steer
  AgentLimits Limits;                        // --agent-limit
  std::optional<EmptySeatsWord> EmptySeats;  // --empty-seats: with --host
  bool Online() const { return !HostUrl.empty() || !JoinUrl.empty() || !QuickUrl.empty(); }
};

// Returns nullopt with a message naming the bad option, worded as the window's command line words
// the same fault. SCRIPT may be left out only for --help and --version.
std::optional<RunnerArguments> ParseArguments(const std::vector<std::string>& args,
                                              std::string& error);

// The script's keys into the options, and a recording's header and end: its seed and size unless
// --seed and --size say otherwise, and its end as a time limit (the earlier, with --until).
void TakeScript(KeyScript script, RunnerArguments& arguments);

inline constexpr const char* RunnerUsage =
    "usage: orvan-headless [--size WxH] [--seed N] [--until MS] [--fail-graphics]\n"
    "                      [--host URL | --join URL [--watch] | --quick URL]\n"
    "                      [--input-delay MS|auto] [--empty-seats LEVEL|none]\n"
    "                      [--bot PLAYER[:LEVEL]]... [--agent PLAYER=COMMAND]...\n"
    "                      [--agent-limit MS] [--record FILE] [--stats]\n"
    "                      [--sync-test N] [--png FILE] [--indices FILE] [--state FILE] SCRIPT";

// What --help prints: the usage, what the runner does, its options and exit statuses.
std::string RunnerHelpText();
// What --version prints: "orvan-headless X.Y.Z".
std::string RunnerVersionText();
