#pragma once
// The host's --empty-seats (or ?empty=) as a room's game takes it; without one, hard computers.
#include <optional>

#include "bots/bot_level.h"
#include "online/empty_seats.h"
#include "options/bot_option.h"

inline EmptySeatsChoice EmptySeatsChoiceOf(const std::optional<EmptySeatsWord>& word) {
  const EmptySeatsWord chosen = word.value_or(EmptySeatsWord{});
  return {chosen.Bots, static_cast<int>(chosen.Level)};
}
