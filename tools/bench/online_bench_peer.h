#pragma once
// One machine of the online benchmark's room: the whole game over orvan-server's relay, a
// script's keys typed at their moments of real time, and a log of when each key was typed and
// when each frame was first handed to the screen, on the machine-wide monotonic clock so the
// logs of machines in other processes (and network namespaces) of this machine compare.
#include <cstdint>
#include <string>

#include "services/backend.h"

// Log lines: "typed MICROS CODE", "frame MICROS CLOCK_MS HASH", "sent MICROS w|p BYTES" (a
// message sent while the program waited for a key, or in play), then one "stats" line; the
// room's merged recording goes to `recordingPath`; `udp`: with a UDP path beside the relay. 0
// when the game ended by the host's Q.
int RunBenchPeer(const std::string& url, bool hosting, bool udp, const std::string& keysPath,
                 const std::string& logPath, const std::string& recordingPath);

// A screen's pixels and background, hashed, for comparing frames across runs.
std::uint64_t ScreenHash(const FrameBuffer& screen);
