#pragma once
// The --bot option, one row for the window's command line and the runner's alike.
#include <optional>
#include <string_view>
#include <vector>

#include "bots/bot_level.h"
#include "options/option_table.h"

// --bot PLAYER[:LEVEL], repeatable, each player once, into `seats`.
Option BotOption(std::vector<BotSeat>& seats);

// What the host's --empty-seats (or the page's ?empty=) names: a level, or "none", a game of
// only the seats held.
struct EmptySeatsWord {
  bool Bots = true;
  BotLevel Level = DefaultBotLevel;
};
inline constexpr std::string_view EmptySeatsRule = "easy, normal, hard or none";
std::optional<EmptySeatsWord> ParseEmptySeats(std::string_view text);

// --empty-seats LEVEL|none, into `word`.
Option EmptySeatsOption(std::optional<EmptySeatsWord>& word);
