// The game in a browser page: each run starts from a fresh state, as a new program would.
#include <optional>
#include <string_view>

#include "backends/page/run_in_page.h"
#include "bots/bot_level.h"
#include "bots/computer_player.h"
#include "program/program.h"
#include "programs/empty_seats_choice.h"
#include "state/game_state.h"

namespace {

int RunFreshProgram() {
  State = GameState{};
  return RunProgram();
}

// The bots of the run about to start; the previous run's are done with.
std::optional<PageBots> BotsFor(std::string_view choice) {
  static std::optional<ComputerPlayers> players;
  const auto seats = ParseBotSeatList(choice);
  if (!seats) return std::nullopt;
  players.emplace(*seats);
  return PageBots{players->Sources(), DescribeBots(*seats)};
}

std::optional<EmptySeatsChoice> EmptySeatsFor(std::string_view text) {
  if (text.empty()) return EmptySeatsChoiceOf(std::nullopt);
  const auto word = ParseEmptySeats(text);
  if (!word) return std::nullopt;
  return EmptySeatsChoiceOf(word);
}

}  // namespace

int main() {
  RunInPage(RunFreshProgram, BotsFor, {MakeComputerPlayer, EmptySeatsFor});
}
