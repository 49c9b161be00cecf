#include "input/pad_players.h"

std::optional<int> PadPlayers::Connect(const std::string& id) {
  for (std::size_t i = 0; i < Seats.size(); ++i) {
    if (Seats[i].Id == id) {
      Seats[i].Connected = true;
      return static_cast<int>(i) + 1;
    }
  }
  if (static_cast<int>(Seats.size()) < Players) {
    Seats.push_back({id, true});
    return static_cast<int>(Seats.size());
  }
  // Every player has had a pad: a new one takes the first player whose pad has gone.
  for (std::size_t i = 0; i < Seats.size(); ++i) {
    if (!Seats[i].Connected) {
      Seats[i] = {id, true};
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

void PadPlayers::Disconnect(const std::string& id) {
  for (Seat& seat : Seats) {
    if (seat.Id == id) seat.Connected = false;
  }
}
