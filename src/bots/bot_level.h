#pragma once
// Which players the computer plays, and how well: as the command lines and the page name them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class BotLevel { Easy, Normal, Hard };

struct BotSeat {
  int Player = 0;  // 1..3
  BotLevel Level = BotLevel::Hard;
};

inline constexpr BotLevel DefaultBotLevel = BotLevel::Hard;
// What a refused seat is told it should have been.
inline constexpr std::string_view BotSeatRule =
    "PLAYER[:LEVEL], PLAYER 1-3, LEVEL easy|normal|hard";

std::string_view BotLevelName(BotLevel level);
// "easy", "normal", "hard": nullopt for anything else.
std::optional<BotLevel> ParseBotLevel(std::string_view text);
// "2", "3:easy": nullopt for anything else.
std::optional<BotSeat> ParseBotSeat(std::string_view text);
// "2:easy,3" (the page's ?bot=): nullopt when a part is refused or names a player twice.
std::optional<std::vector<BotSeat>> ParseBotSeatList(std::string_view text);
// Adds `seat` to `seats`; false when its player has a bot already.
bool AddBotSeat(std::vector<BotSeat>& seats, BotSeat seat);
// "pocitac hraje za 2 (hard), 3 (easy)", for a title or a status line; empty without bots.
std::string DescribeBots(const std::vector<BotSeat>& seats);
