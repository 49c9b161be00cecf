// The game in a real window, started as its command line asks.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "backends/window/window.h"
#include "bots/computer_player.h"
#include "input/key_file.h"
#include "options/failed_outputs.h"
#include "program/program.h"
#include "programs/command_line.h"
#include "programs/recording_session.h"
#include "programs/room_session.h"
#include "services/exit_codes.h"

namespace {

// What --help and --version print; exit 2 saying why when it could not be written (a reader gone
// is such a failure, not the end of the program).
int Answer(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return QuitExitCode;
  const FailedOutput failed[] = {{StandardOutputName, errno}};
  std::fprintf(stderr, "orvan: %s\n", CannotWrite(failed).c_str());
  return RefusedExitCode;
}

// The players' own keys from --keys FILE, else from the default file when there is one.
bool ReadOwnKeys(const std::string& told, WindowOptions& window, std::string& error) {
  const std::string path =
      told.empty() ? DefaultKeyFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")) : told;
  if (path.empty()) return true;
  auto keys = ReadKeyFile(path, told.empty(), error);
  if (keys) window.Keys = std::move(*keys);
  return keys.has_value();
}

// The rooms' server: --server, else the user's file, else the default.
std::string ServerUrl(const CommandLine& line, std::string& error) {
  if (!line.ServerUrl.empty()) return line.ServerUrl;
  const std::string path =
      ConfigFilePath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), "server");
  return path.empty() ? DefaultServerUrl : ConfiguredServer(path, DefaultServerUrl, error);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = ParseCommandLine(arguments);
  switch (line.What) {
    case CommandLine::Action::ShowHelp:
      return Answer(HelpText());
    case CommandLine::Action::ShowVersion:
      return Answer(VersionText());
    case CommandLine::Action::Refuse:
      std::fprintf(stderr, "%s\n", line.Error.c_str());
      return RefusedExitCode;
    case CommandLine::Action::Play:
      break;
  }
  WindowOptions window = line.Window;
  ComputerPlayers bots(line.Bots);
  window.Sources = bots.Sources();
  window.TitleNote = DescribeBots(line.Bots);
  std::string error;
  std::unique_ptr<KeyRecorder> recorder;
  RoomSession room;
  const bool online = line.Host || line.Quick || !line.JoinLink.empty();
  std::string server;
  // The keys are read before a recording is created: a refused key file leaves nothing behind.
  const bool ready = ReadOwnKeys(line.KeysPath, window, error) &&
                     (!online || !(server = ServerUrl(line, error)).empty()) &&
                     (online ? TakePlace(line, server, window, room, error)
                      : line.RecordPath.empty()
                          ? line.ReplayPath.empty() || LoadReplay(line.ReplayPath, window, error)
                          : (recorder = StartRecording(line.RecordPath, window, error)) != nullptr);
  if (!ready) {
    std::fprintf(stderr, "orvan: %s\n", error.c_str());
    return RefusedExitCode;
  }
  return RunInWindow(RunProgram, window);
}
