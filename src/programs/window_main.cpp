// The game in a real window, started as its command line asks.
#include <cstdio>
#include <string_view>
#include <vector>

#include "backends/window/window.h"
#include "program/program.h"
#include "programs/command_line.h"
#include "programs/recording_session.h"
#include "services/exit_codes.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.What) {
    case CommandLine::Action::ShowHelp:
      std::fputs(HelpText().c_str(), stdout);
      return QuitExitCode;
    case CommandLine::Action::ShowVersion:
      std::fputs(VersionText().c_str(), stdout);
      return QuitExitCode;
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s\n", line.Error.c_str());
      return RefusedExitCode;
    case CommandLine::Action::Play:
      break;
  }
  WindowOptions window = line.Window;
  std::string error;
  std::unique_ptr<KeyRecorder> recorder;
  const bool ready = line.RecordPath.empty()
                         ? line.ReplayPath.empty() || LoadReplay(line.ReplayPath, window, error)
                         : (recorder = StartRecording(line.RecordPath, window, error)) != nullptr;
  if (!ready) {
    std::fprintf(stderr, "orvan: %s\n", error.c_str());
    return RefusedExitCode;
  }
  return RunInWindow(RunProgram, window);
}
