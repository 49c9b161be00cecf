#pragma once
// A room's seats that nobody holds. The host's machine says which they are, as a key of its own
// in the room's stream (never typed into the keyboard, never recorded): so every machine learns
// it at the same moment of the game, also after going back, and every machine then runs the same
// computer players for them, whose keys it types and records like anyone's.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "rooms/seats.h"
#include "services/backend.h"
#include "services/key_source.h"

// The host's choice for a room's empty seats.
struct EmptySeatsChoice {
  // False: the game has only the seats present, the host's machine setting the menu's player
  // count to the highest seat held; a seat below it that nobody holds still gets a computer.
  bool Bots = true;
  int Level = 2;  // 0 easy, 1 normal, 2 hard: as the computer players number their levels
};

// Which seats the computer plays, as the host's machine said last.
struct SeatBots {
  std::uint8_t Seats = 0;  // bit n: seat n (guest seats only)
  int Level = 2;
  bool Plays(int seat) const { return seat > HostSeat && seat <= MaxSeats && (Seats >> seat) & 1; }
  bool operator==(const SeatBots&) const = default;
};

// A computer player for `seat` at `level`, asked at every tick of a game.
using SeatBotMaker = std::function<std::unique_ptr<KeySource>(int seat, int level)>;

// The host's word as a key of the stream, and back; nullopt for any other key.
PcKey SeatBotsKey(SeatBots bots);
std::optional<SeatBots> SeatBotsOfKey(PcKey key);
// What the host's machine says, from the seats it sees held.
SeatBots EmptySeatsOf(const EmptySeatsChoice& choice, const std::array<bool, MaxSeats + 1>& held);
// The player count the menu should show with only the seats held (the highest held).
int PlayersHeld(const std::array<bool, MaxSeats + 1>& held);
