#pragma once
// Which player each pad steers: the first pad connected is player 1's, the next player 2's, and
// so on; a pad that goes and comes back keeps its player. Pads are named by an id that stays
// the same across reconnections (the window's controller GUID and serial, the page's index).
#include <optional>
#include <string>
#include <vector>

class PadPlayers {
 public:
  explicit PadPlayers(int players) : Players(players) {}

  // The player of a pad just connected; none when every player has a pad connected.
  std::optional<int> Connect(const std::string& id);
  void Disconnect(const std::string& id);

 private:
  struct Seat {
    std::string Id;
    bool Connected = false;
  };
  int Players;
  std::vector<Seat> Seats;  // player i + 1's pad at index i
};
