#pragma once
// The room's keys as every machine merges them: each seat's keys in the order typed, each at the
// program-clock moment it enters the keyboard; keys of one moment come by seat, then as typed.
// A seat's keys count once they have all come up to a moment it has confirmed: then nothing of
// that seat's can still change the game before that moment.
#include <array>
#include <cstdint>
#include <vector>

#include "online/packet.h"

struct SeatedKey {
  std::int64_t AtMs = 0;
  int Seat = 0;
  std::uint32_t Sequence = 0;
  PcKey Key;
};

class KeyStream {
 public:
  // Keys numbered `first`, first + 1, ... of `seat`. Keys held already are passed over (they
  // come again over lossy links); keys after a gap are refused, false, since the keys between
  // come again with the next message. False too for keys whose moments run backwards, or for a
  // key held already that differs from this one: a peer that does so is broken or hostile.
  bool Add(int seat, std::uint32_t first, const std::vector<TimedKey>& keys);
  // Every key of `seat` at or before `ms` is held; moments only grow.
  void Confirm(int seat, std::int64_t ms);
  // A seat that left: it types nothing more, so its keys are final for ever.
  void Close(int seat);
  // A seat taken again after it left: its newcomer's keys come after those held.
  void Reopen(int seat);
  // Keeps only the first `count` keys of `seat`: the others never reached the room. Going back
  // starts from the earliest of those let go.
  void Truncate(int seat, std::uint32_t count);

  // How many keys of `seat` are held.
  std::uint32_t Count(int seat) const {
    return static_cast<std::uint32_t>(Seats[seat].Keys.size());
  }
  std::int64_t ConfirmedMs(int seat) const { return Seats[seat].ConfirmedMs; }
  // The moment up to which every seat's keys are final (for the seats in `present`).
  std::int64_t ConfirmedByAll(const std::array<bool, MaxSeats + 1>& present) const;
  // The keys with afterMs < AtMs <= throughMs, in the merged order.
  std::vector<SeatedKey> Between(std::int64_t afterMs, std::int64_t throughMs) const;
  // The earliest moment of a key added since the last call; INT64_MAX when none.
  std::int64_t TakeEarliestAdded();
  // A seat's keys from number `first` on, as a packet carries them (at most MaxPacketKeys).
  std::vector<TimedKey> From(int seat, std::uint32_t first) const;

 private:
  struct Seat {
    std::vector<TimedKey> Keys;
    std::int64_t ConfirmedMs = -1;
  };
  std::array<Seat, MaxSeats + 1> Seats;
  std::int64_t EarliestAdded = INT64_MAX;
};
