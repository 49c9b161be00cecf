#pragma once
// What an outside program steering a player is told at a decision point, one JSON line, and
// what its one line back may say.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/game_state.h"

struct AgentView {
  int Game = 1;   // the run's games, from 1
  long Tick = 0;  // the game's ticks, from 0
  int Player = 0;
  int Width = 0;
  int Height = 0;
  int Players = 0;  // in this game; the worms 1..Players follow
  PerPlayer<int> X{};
  PerPlayer<int> Y{};
  PerPlayer<char> Heading{};
  PerPlayer<bool> Alive{};
  std::vector<std::pair<int, int>> Trail;  // pixels painted since the last line
};

std::string EncodeAgentLine(const AgentView& view);

// What an answer may be, as a refusal names it.
inline constexpr std::string_view AgentAnswerRule =
    "a heading 1-9 but 5, + or - for a colour, or an empty line";

struct AgentAnswer {
  bool Valid = false;
  std::optional<char> Key;  // the key it types as `player`, none for going on
};

// `heading`, the worm's present one, is no key: going on is typed as nothing.
AgentAnswer ReadAgentAnswer(std::string_view line, int player, char heading);
