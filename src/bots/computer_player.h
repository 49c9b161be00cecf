#pragma once
// A computer player: a key source that types its player's own keys, as that player could, from
// what it sees of the game at each tick.
#include <memory>
#include <vector>

#include "bots/bot_level.h"
#include "services/key_source.h"

class ComputerPlayer final : public KeySource {
 public:
  explicit ComputerPlayer(BotSeat seat) : Seat(seat) {}
  // One key at the most, and none while a key of its own or two others wait: so it never piles
  // keys up, and a key it types behind another is chosen for where the worm will then be.
  std::vector<PcKey> KeysAtTick(const FrameBuffer& screen) override;

 private:
  BotSeat Seat;
};

// The bots of `seats`, and the sources that ask them, in player order.
struct ComputerPlayers {
  explicit ComputerPlayers(const std::vector<BotSeat>& seats);
  std::vector<ComputerPlayer> Players;
  KeySources Sources();
};

// The computer player of `player` at `level` (0 easy, 1 normal, 2 hard): for a room's empty
// seats, whose level travels as that number.
std::unique_ptr<KeySource> MakeComputerPlayer(int player, int level);
