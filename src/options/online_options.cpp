/*
 * Builds the rows for online play, each a name, its help and an Apply that stores the result. The
 * switches ignore their value, while the two times are parsed within a limit and refused with the
 * range spelled out. Three rows write through references, so those variables must outlive them;
 * the delay row owns its callback.
 */
#include "options/online_options.h"

#include <string_view>
#include <utility>

#include "recording/number.h"

Option WatchOption(bool& watch) {
  return {"--watch", "", "", "with --join: watch the room instead of playing",
          [&watch](std::string_view, std::string_view) -> Problem {
            watch = true;
            return std::nullopt;
          }};
}

Option NoUdpOption(bool& udp) {
  return {"--no-udp", "", "", "online: the server's relay alone, no UDP path beside it",
          [&udp](std::string_view, std::string_view) -> Problem {
            // Only ever cleared, so the caller has to start it as true.
            udp = false;
            return std::nullopt;
          }};
}

Option RoomBackWithinOption(std::optional<std::int64_t>& ms) {
  return {"--room-back-within", "", "MS",
          "online: after the server's connection broke, try this long to take the place again, "
          "a server process lost and started again among it (default 20000)",
          [&ms](std::string_view name, std::string_view value) -> Problem {
            // Parsed into a local, so a refused value leaves `ms` as it was. A typed 0 is stored
            // and stays distinct from an option not given.
            std::int64_t taken = 0;
            if (!ParseDigitsInto(value, MaxRoomBackWithinMs, taken)) {
              return ValueRefused(
                  name, "a time from 0 to " + std::to_string(MaxRoomBackWithinMs) + " milliseconds",
                  value);
            }
            ms = taken;
            return std::nullopt;
          }};
}

Option InputDelayOption(std::function<void(std::int64_t ms, bool automatic)> take) {
  return {"--input-delay", "", "MS", "online: own keys enter MS ms later (0-1000, or auto)",
          [take = std::move(take)](std::string_view name, std::string_view value) -> Problem {
            // Tested before the digits, as it is no number. The flag tells it from a typed 0:
            // "auto" gives take(0, true), "0" gives take(0, false).
            if (value == "auto") {
              take(0, true);
              return std::nullopt;
            }
            std::int64_t ms = 0;
            if (!ParseDigitsInto(value, MaxInputDelayMs, ms)) {
              return ValueRefused(name, InputDelayRule, value);
            }
            take(ms, false);
            return std::nullopt;
          }};
}
