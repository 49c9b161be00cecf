// orvan-headless: runs the game on the headless backend from a key script.
#include <fstream>
#include <iostream>

#include "runner/arguments.h"
#include "runner/fresh_run.h"
#include "runner/outputs.h"
#include "runner/script.h"
#include "state/game_state.h"

namespace {

constexpr int UsageExitCode = 2;

int Fail(const std::string& message) {
  std::cerr << "orvan-headless: " << message << "\n" << RunnerUsage << "\n";
  return UsageExitCode;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto arguments = ParseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!arguments) return Fail(error);

  std::ifstream file;
  if (arguments->ScriptPath != "-") {
    file.open(arguments->ScriptPath);
    if (!file) return Fail("cannot read script '" + arguments->ScriptPath + "'");
  }
  auto keys = ParseScript(arguments->ScriptPath == "-" ? std::cin : file, error);
  if (!keys) return Fail(arguments->ScriptPath + ": " + error);
  arguments->Options.Keys = std::move(*keys);

  const RunOutcome outcome = RunFreshProgram(arguments->Options);

  int status = outcome.How == RunOutcome::End::ProgramEnded ? outcome.ExitCode : 0;
  const FrameBuffer& screen = outcome.Screen;
  const bool haveScreen = screen.Width > 0;
  // Encodes only what was asked for.
  auto write = [&](const std::string& path, auto encode) {
    if (path.empty()) return;
    if (!WriteFile(path, encode())) {
      std::cerr << "orvan-headless: cannot write '" << path << "'\n";
      status = UsageExitCode;
    }
  };
  if (haveScreen) {
    write(arguments->PngPath, [&] { return EncodeScreenPng(screen); });
    write(arguments->IndicesPath, [&] { return EncodeIndicesPgm(screen); });
  } else if (!arguments->PngPath.empty() || !arguments->IndicesPath.empty()) {
    std::cerr << "orvan-headless: graphics did not start, so there is no screen to write\n";
  }
  write(arguments->StatePath, [&] {
    const std::string json = EncodeStateJson(State, outcome.TimeMs);
    return std::vector<std::uint8_t>(json.begin(), json.end());
  });
  std::cout << DescribeOutcome(outcome) << std::endl;
  return status;
}
