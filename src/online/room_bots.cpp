/*
 * Keeps two records of the host's word: Said, taken from the key stream, decides which seats get
 * computer keys, while SaidLast only tells the host's machine whether a new word is due. WordDue
 * turns the held seats into a key, and TakeWord turns such a key back into Said.
 */
#include "online/room_bots.h"

#include "menu/main_menu.h"

RoomBots::RoomBots(EmptySeatsChoice choice, SeatBotMaker maker)
    : Choice(choice), Maker(std::move(maker)) {}

bool RoomBots::TakeWord(int seat, PcKey key) {
  // A guest's word is swallowed too, but leaves Said alone.
  const std::optional<SeatBots> word = SeatBotsOfKey(key);
  if (!word) return false;
  if (seat == HostSeat) Said = *word;
  return true;
}

int RoomBots::SeatsPlayed(int playerCount) const {
  int seats = 0;
  for (int seat = HostSeat + 1; seat <= playerCount && seat <= MaxSeats; ++seat) {
    if (Said.Plays(seat)) seats |= 1 << seat;
  }
  return seats;
}

std::vector<std::pair<int, PcKey>> RoomBots::KeysAtTick(const FrameBuffer& screen) {
  std::vector<std::pair<int, PcKey>> keys;
  if (!Maker) return keys;
  for (int seat = HostSeat + 1; seat <= MaxSeats; ++seat) {
    if (!Said.Plays(seat)) continue;
    // A computer player keeps nothing from tick to tick: a new one plays on where one left.
    if (!Made[seat] || MadeLevel[seat] != Said.Level) {
      Made[seat] = Maker(seat, Said.Level);
      MadeLevel[seat] = Said.Level;
    }
    for (const PcKey key : Made[seat]->KeysAtTick(screen)) keys.emplace_back(seat, key);
  }
  return keys;
}

std::optional<PcKey> RoomBots::WordDue(const std::array<bool, MaxSeats + 1>& held) {
  const SeatBots word = EmptySeatsOf(Choice, held);
  if (SaidLast == word) return std::nullopt;
  // Noted before the key is delivered, so a word the caller drops is not offered again until the
  // held seats change it.
  SaidLast = word;
  return SeatBotsKey(word);
}

std::optional<PcKey> RoomBots::MenuKeyDue(const std::array<bool, MaxSeats + 1>& held,
                                          int playerCount) const {
  if (Choice.Bots) return std::nullopt;
  const int wanted = PlayersHeld(held);
  if (wanted == playerCount) return std::nullopt;
  // One step a call: with three held and a count of 1, '+' is due until the count reads 3.
  return PcKey::Character(wanted > playerCount ? MorePlayersKey : FewerPlayersKey);
}
