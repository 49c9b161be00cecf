/*
 * Turns bot seats into text and back. One table of levels serves both directions, so a level name
 * that is printed can also be parsed. A list is cut at commas, each part read as a seat and added
 * through AddBotSeat, which keeps one bot per player in player order; the first part that fails
 * refuses the whole list.
 */
#include "bots/bot_level.h"

#include <algorithm>
#include <array>

#include "state/game_state.h"

namespace {

struct LevelRow {
  BotLevel Level;
  std::string_view Name;
};

constexpr auto Levels = std::to_array<LevelRow>({
    {BotLevel::Easy, "easy"},
    {BotLevel::Normal, "normal"},
    {BotLevel::Hard, "hard"},
});

}  // namespace

std::string_view BotLevelName(BotLevel level) {
  for (const LevelRow& row : Levels) {
    if (row.Level == level) return row.Name;
  }
  return {};
}

std::optional<BotLevel> ParseBotLevel(std::string_view text) {
  for (const LevelRow& row : Levels) {
    if (row.Name == text) return row.Level;
  }
  return std::nullopt;
}

std::optional<BotSeat> ParseBotSeat(std::string_view text) {
  // One digit is read: "12" passes here as player 1 and is refused below for lacking the colon.
  if (text.empty() || text[0] < '1' || text[0] > '0' + MaxPlayers) return std::nullopt;
  BotSeat seat{text[0] - '0', DefaultBotLevel};
  if (text.size() == 1) return seat;
  if (text[1] != ':') return std::nullopt;
  // "3:" leaves an empty name, which no row matches.
  const auto level = ParseBotLevel(text.substr(2));
  if (!level) return std::nullopt;
  seat.Level = *level;
  return seat;
}

bool AddBotSeat(std::vector<BotSeat>& seats, BotSeat seat) {
  const auto same = [&seat](const BotSeat& other) { return other.Player == seat.Player; };
  if (std::any_of(seats.begin(), seats.end(), same)) return false;
  seats.push_back(seat);
  // Asked in player order at every tick, whatever the order they were named in.
  std::sort(seats.begin(), seats.end(),
            [](const BotSeat& a, const BotSeat& b) { return a.Player < b.Player; });
  return true;
}

std::optional<std::vector<BotSeat>> ParseBotSeatList(std::string_view text) {
  std::vector<BotSeat> seats;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const auto seat = ParseBotSeat(text.substr(0, comma));
    if (!seat || !AddBotSeat(seats, *seat)) return std::nullopt;
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    // Without this "2," would pass as "2"; a text empty from the start skips the loop and gives an
    // empty list.
    if (comma != std::string_view::npos && text.empty()) return std::nullopt;
  }
  return seats;
}

std::string DescribeBots(const std::vector<BotSeat>& seats) {
  std::string text;
  for (const BotSeat& seat : seats) {
    text += text.empty() ? "pocitac hraje za " : ", ";
    text += std::to_string(seat.Player) + " (" + std::string(BotLevelName(seat.Level)) + ")";
  }
  return text;
}
