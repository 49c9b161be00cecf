#pragma once
// The one record of program-wide state, read and written directly by the menu and the game.
#include <array>
#include <cstdint>
#include <string>

inline constexpr int MaxPlayers = 3;

// Per-player arrays are indexed by player number 1..3; slot 0 is never used.
template <typename T>
using PerPlayer = std::array<T, MaxPlayers + 1>;

struct GameState {
  // Settings, kept from game to game.
  std::uint8_t PlayerCount = 0;
  std::uint8_t TickDelay = 0;

  PerPlayer<std::int16_t> X{};
  PerPlayer<std::int16_t> Y{};
  PerPlayer<std::uint8_t> Alive{};
  PerPlayer<std::uint8_t> Colour{};
  PerPlayer<char> Direction{};

  std::uint8_t LastKey = 0;
  std::uint8_t MenuKey = 0;
  std::string ResultText;  // at most MaxResultLength characters

  std::int16_t GraphDriver = 0;
  std::int16_t GraphMode = 0;
};

inline constexpr std::size_t MaxResultLength = 20;

extern GameState State;
