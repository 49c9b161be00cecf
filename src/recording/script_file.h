#pragma once
// A key script or recording read from a file by name, or the check of standard input before it
// is read: the one way the runner and the window's replay read one, so both stop a cut
// recording at the same key. Only a regular file is read: a named pipe would hold the program
// for ever, a device like /dev/zero never ends, a directory holds no lines.
#include <optional>
#include <string>

#include "recording/key_script.h"

// The script at `path`, or nullopt with one line in `error` that names the file ("the
// recording" or "script", as `how` says what is read).
std::optional<KeyScript> ReadScriptFile(const std::string& path, std::string& error,
                                        const ScriptReading& how = {});

// Why standard input cannot be read as a script (closed, or a directory); empty when it can.
std::string StandardInputRefusal();
