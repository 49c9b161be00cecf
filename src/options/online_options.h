#pragma once
// The online rows the window's command line and the runner's share: --watch, --no-udp,
// --room-back-within and --input-delay. The delay comes out as plain numbers, since options lie
// below online/.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "options/option_table.h"

inline constexpr std::int64_t MaxInputDelayMs = 1000;
inline const std::string InputDelayRule =
    "a time from 0 to " + std::to_string(MaxInputDelayMs) + " milliseconds, or auto";

// --watch: sets `watch`.
Option WatchOption(bool& watch);

// --no-udp: clears `udp`.
Option NoUdpOption(bool& udp);

// The longest --room-back-within, in milliseconds.
inline constexpr std::int64_t MaxRoomBackWithinMs = 600'000;

// --room-back-within MS: sets `ms`, how long a member tries to take its place again after its
// connection to the server broke.
Option RoomBackWithinOption(std::optional<std::int64_t>& ms);

// --input-delay MS|auto: hands `take` the milliseconds (0 with auto) and whether it was auto.
Option InputDelayOption(std::function<void(std::int64_t ms, bool automatic)> take);
