#pragma once
// --record and --replay: the recording created or read before anything runs, and the window's
// options set from it.
#include <memory>
#include <string>

#include "backends/window/window.h"

// Creates a new recording at `path` with a seed drawn now, and sets `options` to record into it.
// Null, with one line in `error`, when the file cannot be created.
std::unique_ptr<KeyRecorder> StartRecording(const std::string& path, WindowOptions& options,
                                            std::string& error);

// Reads the recording at `path` into `options` (its keys, end and seed). False, with one line
// in `error` naming the file and the line, when it cannot be replayed in the window.
bool LoadReplay(const std::string& path, WindowOptions& options, std::string& error);
