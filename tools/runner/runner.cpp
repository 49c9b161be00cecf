/*
 * Carries out one call of the runner, from the command line to the exit status. The arguments are
 * parsed, the script read and merged into them, and then exactly one kind of run takes place:
 * online, sync test or plain offline. Its outcome is written to the files asked for and told in a
 * closing line. Failed writes are collected on the way and reported together at the end. The
 * status is set in steps, a later one replacing an earlier, so the order of those blocks decides
 * which trouble the caller sees.
 */
#include "runner/runner.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>

#include "bots/computer_player.h"
#include "options/failed_outputs.h"
#include "recording/key_script.h"
#include "recording/script_file.h"
#include "recording/shown_argument.h"
#include "runner/offline_recording.h"
#include "runner/online_run.h"
#include "runner/outputs.h"
#include "runner/sync_test.h"
#include "state/game_state.h"

namespace {

// Reads errno as it stands, so callers set it to 0 before the operation they want explained.
std::string Reason() {
  return errno != 0 ? std::string(": ") + std::strerror(errno) : "";
}

// SCRIPT, or nullopt with the message that refuses it. By name, as the window reads a replay;
// "-" from `in`, which on the real standard input must be open and no directory.
std::optional<KeyScript> ReadScript(const std::string& path, std::istream& in, std::string& error) {
  if (path != "-") return ReadScriptFile(path, error);
  // Compares addresses: any other stream handed in as `in` skips the check of the real standard
  // input.
  if (&in == &std::cin) {
    const std::string refusal = StandardInputRefusal();
    if (!refusal.empty()) {
      error = "cannot read script " + Shown(path) + ": " + refusal;
      return std::nullopt;
    }
  }
  errno = 0;
  auto keys = ParseScript(in, error);
  // Asked before the parse result, because a read that broke off may leave text that still parses
  // or fails for a misleading reason.
  if (in.bad()) {
    error = "cannot read script " + Shown(path) + Reason();
    return std::nullopt;
  }
  if (!keys) error = Shown(path) + ": " + error;
  return keys;
}

}  // namespace

std::string DescribeCutOff(std::int64_t ms) {
  return "stopped: recording cut off at " + std::to_string(ms) + " ms";
}

RunnerResult RunRunner(const std::vector<std::string>& args, const RunnerStreams& io) {
  RunnerResult result;
  // For failures before there is an outcome: prints the message with the usage, and returns a
  // result without Arguments.
  auto refuse = [&](const std::string& message) {
    io.Err << "orvan-headless: " << message << "\n" << RunnerUsage << "\n";
    result.Status = RefusedExitCode;
    return result;
  };
  std::vector<FailedOutput> failed;
  // A failure of standard output joins those of the files, all said in one line at the end.
  auto print = [&](const std::string& text) {
    errno = 0;
    io.Out << text << std::flush;
    if (!io.Out) failed.push_back({StandardOutputName, errno});
  };
  auto sayFailed = [&] {
    if (failed.empty()) return;
    io.Err << "orvan-headless: " << CannotWrite(failed) << "\n";
    // Overrides whatever status the run had earned, so a lost output is never reported as success.
    result.Status = RefusedExitCode;
  };
  std::string error;
  auto arguments = ParseArguments(args, error);
  if (!arguments) return refuse(error);
  if (arguments->What != RunnerArguments::Action::Run) {
    const bool help = arguments->What == RunnerArguments::Action::ShowHelp;
    print(help ? RunnerHelpText() : RunnerVersionText());
    sayFailed();
    result.Arguments = std::move(arguments);
    return result;
  }
  auto script = ReadScript(arguments->ScriptPath, io.In, error);
  if (!script) return refuse(error);
  // Both values are taken before the script is moved away on the way into the arguments.
  const bool cutOff = script->CutOff;
  const std::int64_t cutAtMs = script->EndMs.value_or(0);
  TakeScript(std::move(*script), *arguments);

  OnlineRun online;
  OfflineRecording offline;
  // Owns the key sources the options will point to, so it has to live until the run is over.
  ComputerPlayers bots(arguments->Bots);
  // Started here, only for a run that asks them; they end with the run.
  AgentPlayers agents(arguments->Online() ? std::vector<AgentSeat>{} : arguments->Agents,
                      arguments->Limits);
  if (!arguments->Online()) {
    arguments->Options.Sources = bots.Sources();
    for (KeySource* agent : agents.Sources()) arguments->Options.Sources.push_back(agent);
    // Has to precede the run: it fixes the seed and attaches the recorder.
    if (!arguments->RecordPath.empty()) offline.Start(arguments->Options);
  }
  if (arguments->Online()) {
    online = RunOnline(*arguments, arguments->Options.Keys, io.Out, io.Err);
    if (!online.Played) return refuse(online.Problem);
    for (const std::string* line : {&online.Failure, &online.FailureDetails}) {
      if (!line->empty()) io.Err << "orvan-headless: " << *line << "\n";
    }
  }
  std::optional<SyncTestResult> sync;
  if (arguments->SyncTestPoints) {
    SyncTestBackend backend(arguments->Options, *arguments->SyncTestPoints);
    sync = backend.Run();
  }
  // The first two kinds have already run by now; only the plain one is started here.
  const RunOutcome outcome = arguments->Online() ? online.Outcome
                             : sync              ? sync->Outcome
                                                 : RunFreshProgram(arguments->Options);
  result.Status = outcome.How == RunOutcome::End::ProgramEnded ? outcome.ExitCode : 0;
  // Stopped at the cut, not at --until before it: past the cut nobody typed anything.
  if (cutOff && outcome.How != RunOutcome::End::ProgramEnded && outcome.TimeMs >= cutAtMs) {
    result.CutOffMs = outcome.TimeMs;
    result.Status = CutOffExitCode;
  }
  const FrameBuffer& screen = outcome.Screen;
  // A width of 0 means that no screen was ever shown.
  const bool haveScreen = screen.Width > 0;
  // Encodes only what was asked for.
  auto write = [&](const std::string& path, auto encode) {
    if (path.empty()) return;
    errno = 0;
    if (!io.Write(path, encode())) failed.push_back({Shown(path), errno});
  };
  if (haveScreen) {
    write(arguments->PngPath, [&] { return EncodeScreenPng(screen); });
    write(arguments->IndicesPath, [&] { return EncodeIndicesPgm(screen); });
  } else if (!arguments->PngPath.empty() || !arguments->IndicesPath.empty()) {
    io.Err << "orvan-headless: graphics did not start, so there is no screen to write\n";
  }
  // The encoder is called only when RecordPath is set, the same condition under which Start was
  // called offline, so Finish finds a seed.
  write(arguments->RecordPath, [&] {
    return arguments->Online() ? online.Recording : offline.Finish(arguments->Options, outcome);
  });
  // Reads the global State as the run left it, so nothing may reset it before this point.
  write(arguments->StatePath, [&] {
    const std::string json = EncodeStateJson(State, outcome.TimeMs);
    return std::vector<std::uint8_t>(json.begin(), json.end());
  });
  if (outcome.How == RunOutcome::End::SourceFailed) {
    io.Err << "orvan-headless: " << agents.Failure() << "\n";
    result.Status = RefusedExitCode;
  }
  // Cannot meet the failed agent above, as --agent and --sync-test are refused together.
  if (sync && sync->Differs) {
    io.Err << "orvan-headless: " << DescribeDifference(*sync->Differs) << "\n";
    result.Status = DesyncExitCode;
  } else if (sync) {
    print("sync test: " + std::to_string(sync->Points) + " resume points, " +
          std::to_string(sync->PlayedAgain) + " played again, no difference\n");
  }
  // Printed before sayFailed, so a failure to write this very line is still reported.
  print((result.CutOffMs ? DescribeCutOff(*result.CutOffMs) : DescribeOutcome(outcome)) + "\n");
  sayFailed();
  // Moved last, since the writers above refer to the arguments.
  result.Arguments = std::move(arguments);
  result.Outcome = outcome;
  return result;
}
