/*
 * Turns the runner's command line into a RunnerArguments and later merges the script's own
 * settings into it. ParseArguments binds a table of options to its result, lets ReadOptions call
 * their actions, then checks the finished whole for options that do not go together. Each action
 * checks its own value alone, so the order of options on the line does not matter to those later
 * checks. TakeScript must come after parsing, because it asks which settings the command line has
 * already fixed. The help text is made from the same table.
 */
#include "runner/arguments.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "options/bot_option.h"
#include "options/online_options.h"
#include "options/option_table.h"
#include "recording/key_script.h"
#include "recording/number.h"
#include "recording/seed.h"
#include "recording/shown_argument.h"
#include "runner/sync_test.h"

namespace {

// Built from the constant ApplyUntil checks against, so the message and the check keep the same
// limit.
const std::string UntilRule = "a time from 0 to " + std::to_string(MaxScriptMs) + " milliseconds";

Problem ApplySize(RunnerArguments& arguments, std::string_view name, std::string_view value) {
  HeadlessOptions& options = arguments.Options;
  if (!ParseScreenSize(value, options.Width, options.Height)) {
    return ValueRefused(name, ScreenSizeRule, value);
  }
  // The size fields hold a usable size either way, so only this flag tells TakeScript that the
  // user chose it.
  arguments.SizeGiven = true;
  return std::nullopt;
}

Problem ApplySeed(RunnerArguments& arguments, std::string_view name, std::string_view value) {
  // Parsed into a local first, so a refused value leaves the optional seed unset. Seed 0 is a real
  // seed and differs from none.
  std::uint32_t seed = 0;
  if (!ParseSeed(value, seed)) return ValueRefused(name, SeedRule, value);
  arguments.Options.Seed = seed;
  return std::nullopt;
}

Problem ApplyUntil(RunnerArguments& arguments, std::string_view name, std::string_view value) {
  std::int64_t until = 0;
  // Zero is accepted here, unlike for --sync-test and --agent-limit.
  if (!ParseDigitsInto(value, MaxScriptMs, until)) return ValueRefused(name, UntilRule, value);
  arguments.Options.UntilMs = until;
  return std::nullopt;
}

const std::string SyncTestRule =
    "a number of resume points from 1 to " + std::to_string(MaxSyncTestPoints);

Problem ApplySyncTest(RunnerArguments& arguments, std::string_view name, std::string_view value) {
  std::int64_t points = 0;
  // ParseDigitsInto is given only the upper limit, so zero has to be refused separately.
  if (!ParseDigitsInto(value, MaxSyncTestPoints, points) || points == 0) {
    return ValueRefused(name, SyncTestRule, value);
  }
  arguments.SyncTestPoints = static_cast<int>(points);
  return std::nullopt;
}

constexpr std::int64_t MaxAgentLimitMs = 600'000;
// The 3 is written out here while ApplyAgent compares with MaxPlayers: a change to one needs a
// change to the other.
const std::string AgentRule = "PLAYER=COMMAND, PLAYER 1-3";
const std::string AgentLimitRule =
    "a time from 1 to " + std::to_string(MaxAgentLimitMs) + " milliseconds";

Problem ApplyAgent(RunnerArguments& arguments, std::string_view name, std::string_view value) {
  const std::size_t equals = value.find('=');
  // With the first '=' at index 1 there is exactly one character before it, so value[0] exists
  // when it is read. No '=' at all gives npos, which also differs from 1. "2=" has size 2 and is
  // refused for its empty command; "2=A=b run" passes as player 2 with the command "A=b run".
  if (equals != 1 || value[0] < '1' || value[0] > '0' + MaxPlayers || value.size() == 2) {
    return ValueRefused(name, AgentRule, value);
  }
  const int player = value[0] - '0';
  const auto samePlayer = [player](const auto& seat) { return seat.Player == player; };
  // One player can have one agent only. A clash with --bot is left to OnlineConflict, since that
  // option may come later on the line.
  if (std::any_of(arguments.Agents.begin(), arguments.Agents.end(), samePlayer)) {
    return std::string(name) + " names player " + std::to_string(player) + " twice";
  }
  // Index 2 is the first character after the digit and '='. The text is copied, so the seat does
  // not depend on the argument's storage. Seats stay in the order they were given.
  arguments.Agents.push_back({player, std::string(value.substr(2))});
  return std::nullopt;
}

Problem ApplyAgentLimit(RunnerArguments& arguments, std::string_view name, std::string_view value) {
  std::int64_t ms = 0;
  if (!ParseDigitsInto(value, MaxAgentLimitMs, ms) || ms == 0) {
    return ValueRefused(name, AgentLimitRule, value);
  }
  // The cast loses nothing: the value is at most 600000.
  arguments.Limits.AnswerMs = static_cast<int>(ms);
  return std::nullopt;
}

// The options, each filling `arguments`.
std::vector<Option> OptionsFilling(RunnerArguments& arguments) {
  using Action = RunnerArguments::Action;
  // Makes an action that stores its value in the string member `path` points to. The member
  // pointer is copied into the action, as this helper's locals are gone when it is called, but
  // `arguments` is held by reference. The URL options use it too, so a URL is stored here as plain
  // text and first taken apart in RunOnline.
  auto fileInto = [&arguments](std::string RunnerArguments::*path) {
    return [&arguments, path](std::string_view name, std::string_view value) {
      return TakeFileName(arguments.*path, name, value);
    };
  };
  // Only notes what was asked; RunRunner does the printing. If both --help and --version are
  // applied, the later one holds.
  auto answer = [&arguments](Action what) {
    return [&arguments, what](std::string_view, std::string_view) -> Problem {
      arguments.What = what;
      return std::nullopt;
    };
  };
  // Each entry gives the long name, the short one, the word for its value, the help text and the
  // action. An option with an empty value word is a flag, and its action ignores both parameters.
  // The actions refer to `arguments`, so the returned table must not be used after that object is
  // gone.
  return {
      {"--size", "", "WxH", "screen size, 320x200 to 4096x4096 (default 640x480)",
       [&arguments](std::string_view name, std::string_view value) {
         return ApplySize(arguments, name, value);
       }},
      {"--seed", "", "N", "random seed, 0 to 4294967295 (default the time of day)",
       [&arguments](std::string_view name, std::string_view value) {
         return ApplySeed(arguments, name, value);
       }},
      {"--until", "", "MS", "stop once the game's clock passes MS milliseconds",
       [&arguments](std::string_view name, std::string_view value) {
         return ApplyUntil(arguments, name, value);
       }},
      {"--fail-graphics", "", "", "run as if graphics could not start",
       [&arguments](std::string_view, std::string_view) -> Problem {
         arguments.Options.FailGraphics = true;
         return std::nullopt;
       }},
      {"--sync-test", "", "N",
       "at each resume point go back N of them and play again, comparing digests",
       [&arguments](std::string_view name, std::string_view value) {
         return ApplySyncTest(arguments, name, value);
       }},
      {"--png", "", "FILE", "write the last screen, as seen, to FILE (PNG)",
       fileInto(&RunnerArguments::PngPath)},
      {"--indices", "", "FILE", "write the last screen's colour indices to FILE (PGM)",
       fileInto(&RunnerArguments::IndicesPath)},
      {"--state", "", "FILE", "write the state at the end to FILE (JSON)",
       fileInto(&RunnerArguments::StatePath)},
      {"--host", "", "URL", "open a room on the server at URL and take seat 1; prints its invite",
       fileInto(&RunnerArguments::HostUrl)},
      {"--join", "", "URL", "take the next free seat of the room of the invite link URL",
       fileInto(&RunnerArguments::JoinUrl)},
      {"--quick", "", "URL", "a quick match on the server at URL: a seat in a room that waits",
       fileInto(&RunnerArguments::QuickUrl)},
      WatchOption(arguments.Watch),
      NoUdpOption(arguments.Udp),
      RoomBackWithinOption(arguments.RoomBackWithinMs),
      InputDelayOption([&arguments](std::int64_t ms, bool automatic) {
        // The flag is kept beside the delay so that OnlineConflict can refuse the option itself,
        // whatever delay it asked for.
        arguments.Delay = InputDelay{ms, automatic};
        arguments.DelayGiven = true;
      }),
      {"--record", "", "FILE", "write the run's keys to FILE, a recording (online: the room's)",
       fileInto(&RunnerArguments::RecordPath)},
      {"--stats", "", "", "online: network figures each second and at the end, on stderr",
       [&arguments](std::string_view, std::string_view) -> Problem {
         arguments.Stats = true;
         return std::nullopt;
       }},
      BotOption(arguments.Bots),
      {"--agent", "", "PLAYER=COMMAND",
       "COMMAND (run by sh) steers PLAYER: a JSON line in, a heading out (docs/bots.md)",
       [&arguments](std::string_view name, std::string_view value) {
         return ApplyAgent(arguments, name, value);
       }},
      {"--agent-limit", "", "MS", "how long an agent may take over an answer (default 2000)",
       [&arguments](std::string_view name, std::string_view value) {
         return ApplyAgentLimit(arguments, name, value);
       }},
      EmptySeatsOption(arguments.EmptySeats),
      {"--help", "-h", "", "print this help and exit", answer(Action::ShowHelp)},
      {"--version", "", "", "print the version and exit", answer(Action::ShowVersion)},
  };
}

// What the online options refuse together, as the window's --record and --replay are.
Problem OnlineConflict(const RunnerArguments& arguments) {
  // Checks run in order and the first conflict is the one reported. Once this and the --quick
  // check have passed, at most one of the three URLs is set, which RunOnline relies on when it
  // picks between them.
  if (!arguments.HostUrl.empty() && !arguments.JoinUrl.empty()) {
    return "--host and --join cannot be used together";
  }
  if (!arguments.QuickUrl.empty() && (!arguments.HostUrl.empty() || !arguments.JoinUrl.empty())) {
    return "--quick goes with neither --host nor --join";
  }
  // Needs --join itself, not just any online run: a host or a quick match takes a seat.
  if (arguments.Watch && arguments.JoinUrl.empty()) return "--watch goes with --join";
  // Online() also covers --quick, so --stats is accepted there as well.
  if (arguments.Stats && !arguments.Online()) return "--stats goes with --host or --join";
  if (!arguments.Bots.empty() && arguments.Online()) return "--bot plays offline only";
  if (!arguments.Agents.empty() && arguments.Online()) return "--agent plays offline only";
  // Tests whether the option was given, not its number; ApplySyncTest has already refused zero.
  if (!arguments.Agents.empty() && arguments.SyncTestPoints) {
    return "an agent cannot go back: --agent and --sync-test cannot be used together";
  }
  // Compares every agent with every bot, as both lists may name several players. For example,
  // --bot 2 with --agent 2=CMD is refused, while --bot 1 with --agent 2=CMD passes.
  for (const AgentSeat& agent : arguments.Agents) {
    for (const BotSeat& bot : arguments.Bots) {
      if (bot.Player == agent.Player) {
        return "player " + std::to_string(agent.Player) + " has both --bot and --agent";
      }
    }
  }
  // A joining player is refused because the choice belongs to whoever may host, and a quick match
  // can end up hosting.
  if (arguments.EmptySeats && arguments.HostUrl.empty() && arguments.QuickUrl.empty()) {
    return "--empty-seats goes with --host or --quick";
  }
  if (arguments.DelayGiven && !arguments.Online())
    return "--input-delay goes with --host or --join";
  // A watcher types no keys, so there is nothing to delay.
  if (arguments.DelayGiven && arguments.Watch) {
    return "--input-delay and --watch cannot be used together";
  }
  if (arguments.Online() && arguments.SyncTestPoints) {
    return "--sync-test plays a script offline: it goes with neither --host nor --join";
  }
  // Only a size from the command line is refused. A size in the script's header does not set
  // SizeGiven, so such a recording can still be played in a room.
  if (arguments.Online() && (arguments.SizeGiven || arguments.Options.FailGraphics)) {
    return "a room plays on the 640x480 screen: --size and --fail-graphics stay offline";
  }
  return std::nullopt;
}

}  // namespace

// Gives either arguments that passed every check or nullopt; `error` is written only in the second
// case.
std::optional<RunnerArguments> ParseArguments(const std::vector<std::string>& args,
                                              std::string& error) {
  RunnerArguments result;
  // A flag instead of a test for an empty ScriptPath, so that an empty argument still counts as
  // the one SCRIPT.
  bool haveScript = false;
  const TakePositional takeScript = [&](std::string_view script) -> Problem {
    if (haveScript) {
      return "only one SCRIPT may be given, got " + Shown(result.ScriptPath) + " and " +
             Shown(script);
    }
    result.ScriptPath = script;
    haveScript = true;
    return std::nullopt;
  };
  // These views point into `args`, which outlives the call to ReadOptions. What is kept from them
  // in `result` is copied into strings.
  const std::vector<std::string_view> arguments(args.begin(), args.end());
  // The table's actions write straight into `result`, so it may be half filled when a problem
  // comes back; it is then dropped.
  Problem problem = ReadOptions(OptionsFilling(result), arguments, takeScript);
  // An earlier problem is kept instead of being replaced by this one, and --help and --version
  // need no SCRIPT.
  if (!problem && !haveScript && result.What == RunnerArguments::Action::Run) {
    problem = "no SCRIPT given";
  }
  // Runs for --help and --version too, so --help with --watch but no --join is refused.
  if (!problem) problem = OnlineConflict(result);
  if (problem) {
    error = *problem;
    return std::nullopt;
  }
  return result;
}

void TakeScript(KeyScript script, RunnerArguments& arguments) {
  HeadlessOptions& options = arguments.Options;
  // Only the keys are moved out; the script's other fields are still read below.
  options.Keys = std::move(script.Keys);
  // A seed from --seed stays. If the script has none either, the seed remains unset and is chosen
  // when the run starts.
  if (!options.Seed) options.Seed = script.Seed;
  // Height is read on the strength of Width alone, so a script must carry both or neither.
  if (!arguments.SizeGiven && script.Width) {
    options.Width = *script.Width;
    options.Height = *script.Height;
  }
  if (script.EndMs) {
    // The earlier end holds. With a script ending at 3200, --until 5000 gives 3200, --until 1000
    // gives 1000, and no --until gives 3200.
    options.UntilMs = std::min(options.UntilMs.value_or(*script.EndMs), *script.EndMs);
  }
}

std::string RunnerHelpText() {
  std::string text = RunnerUsage;
  text +=
      "\n"
      "Runs the game without a display on the keys of SCRIPT (a key script or a\n"
      "recording; - reads standard input) and prints in one line how the run ended.\n"
      "With --bot the computer types that player's keys beside the script's; --record\n"
      "then keeps them all, so the recording replays without --bot.\n"
      "With --agent an outside program steers that player, recorded alike.\n"
      "A recording's seed and size hold unless --seed and --size are given, and its\n"
      "end stops the run.\n"
      "\n"
      "Options:\n";
  // The table needs an object for its actions to refer to, even when it serves only to list the
  // options.
  RunnerArguments unused;
  text += OptionsHelp(OptionsFilling(unused));
  text +=
      "\n"
      "Empty seats: in a room, a seat nobody holds is played by the computer on every\n"
      "machine (hard; the host's --empty-seats easy or normal for less), or with\n"
      "--empty-seats none the game has only the seats held.\n"
      "\n"
      "Quick match: --quick URL takes a seat in a public room of the server that waits\n"
      "for players, or opens one and hosts it; the first line out is the room's link.\n"
      "Once the room is full, or 10 s after its last arrival, the host's machine\n"
      "starts a game of three, the computer in the seats still empty.\n"
      "\n"
      "Exit status: the program's own when it ended (0 quit, 1 no graphics, 255\n"
      "Ctrl+Break), 0 when the run stopped before, 2 refused, an output not written,\n"
      "an agent that failed or a room out of reach, 3 a recording cut off (replayed to\n"
      "its cut), 4 online, when this machine's game came apart from another's, and\n"
      "with --sync-test, when the run played again came apart from itself.\n";
  return text;
}

std::string RunnerVersionText() {
  std::string text = "orvan-headless ";
  text += ORVAN_VERSION;
  text += '\n';
  return text;
}
