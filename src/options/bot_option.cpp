/*
 * Each builder returns a table row whose Apply parses the value and writes through a reference to
 * the caller's variable, which must therefore outlive the row.
 */
#include "options/bot_option.h"

#include <string>

Option BotOption(std::vector<BotSeat>& seats) {
  return {"--bot", "", "PLAYER[:LEVEL]", "the computer plays PLAYER (1-3): easy, normal or hard",
          [&seats](std::string_view name, std::string_view value) -> Problem {
            const auto seat = ParseBotSeat(value);
            if (!seat) return ValueRefused(name, BotSeatRule, value);
            // A second level for the same player is refused as well, rather than replacing the
            // first.
            if (!AddBotSeat(seats, *seat)) {
              return std::string(name) + " names player " + std::to_string(seat->Player) + " twice";
            }
            return std::nullopt;
          }};
}

std::optional<EmptySeatsWord> ParseEmptySeats(std::string_view text) {
  // The level only fills the field here, since Bots is false.
  if (text == "none") return EmptySeatsWord{false, DefaultBotLevel};
  if (const auto level = ParseBotLevel(text)) return EmptySeatsWord{true, *level};
  return std::nullopt;
}

Option EmptySeatsOption(std::optional<EmptySeatsWord>& word) {
  return {"--empty-seats", "", "LEVEL|none", "with --host: who plays empty seats (see below)",
          [&word](std::string_view name, std::string_view value) -> Problem {
            // Assigned before the test, so a refused value also clears an earlier good one; of
            // several good ones the last wins.
            word = ParseEmptySeats(value);
            if (!word) return ValueRefused(name, EmptySeatsRule, value);
            return std::nullopt;
          }};
}
