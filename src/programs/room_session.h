#pragma once
// --host and --join: the room's server chosen, a place in the room taken before the window
// opens, and the window's options set to play there; with --record, the room's merged keys
// written as each becomes final.
#include <memory>
#include <string>

#include "backends/window/window.h"
#include "programs/command_line.h"

// The server the rooms are on when --server names none and the user's file neither.
inline constexpr const char* DefaultServerUrl = "ws://127.0.0.1:8000/";

// The server named in the user's file `path` (one line, a URL); `fallback` when there is no
// such file; empty, with one line in `error`, when it cannot be read or holds no server's URL.
std::string ConfiguredServer(const std::string& path, const std::string& fallback,
                             std::string& error);

struct RoomSession {
  std::unique_ptr<UdpRoomLink> Link;
  std::shared_ptr<KeyRecorder> Recorder;  // the room's keys, for --record
};

// Takes the place `line` asks for on `serverUrl` (printing a host's invite link at once on
// standard output) and sets `window` to play there. False, with one line in `error`, when the
// link is not one, the recording cannot be created or the room is out of reach or refuses.
bool TakePlace(const CommandLine& line, const std::string& serverUrl, WindowOptions& window,
               RoomSession& session, std::string& error);
