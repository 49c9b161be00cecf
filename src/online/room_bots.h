#pragma once
// The computer players of a room's empty seats on one machine: which seats they play, as the
// host's last word in the stream said (part of the run: a resume point keeps it), and, on the
// host's machine, when a new word is due and what the menu's player count should be.
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "online/empty_seats.h"
#include "services/backend.h"

class RoomBots {
 public:
  RoomBots(EmptySeatsChoice choice, SeatBotMaker maker);

  // Takes the host's word when `key` of `seat` is one: true, and the key goes no further.
  bool TakeWord(int seat, PcKey key);
  // Whether a computer plays `seat` now: a guest's own keys there would steer the same worm.
  bool Plays(int seat) const { return Said.Plays(seat); }
  SeatBots Now() const { return Said; }
  void TakeUp(SeatBots said) { Said = said; }
  // The seats it plays in a game of `playerCount` (bit n: seat n), told as the game starts.
  int SeatsPlayed(int playerCount) const;
  // The keys of the computer players at the top of this tick, each with its seat.
  std::vector<std::pair<int, PcKey>> KeysAtTick(const FrameBuffer& screen);

  // The host's machine: its word, when the seats held differ from what it said last.
  std::optional<PcKey> WordDue(const std::array<bool, MaxSeats + 1>& held);
  // The host's machine in the menu: '+' or '-' towards the seats held, when the host chose a
  // game of only those.
  std::optional<PcKey> MenuKeyDue(const std::array<bool, MaxSeats + 1>& held,
                                  int playerCount) const;

 private:
  EmptySeatsChoice Choice;
  SeatBotMaker Maker;
  SeatBots Said;
  std::optional<SeatBots> SaidLast;  // the host's own last word, live
  std::array<std::unique_ptr<KeySource>, MaxSeats + 1> Made;
  std::array<int, MaxSeats + 1> MadeLevel{};
};
