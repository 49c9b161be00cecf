#include "online/reached_keys.h"

#include "rooms/seats.h"
#include "services/snapshot.h"

bool TypeIntoKeyboard(PcKey key) {
  const int before = SaveKeyboard().Count;
  TypeKey(key);
  return SaveKeyboard().Count != before;
}

// The keyboard holds the last keys it took, as the program reads them first in, first out.
std::size_t FirstStillInKeyboard(const std::vector<ReachedKey>& reached) {
  int held = SaveKeyboard().Count;
  std::size_t first = reached.size();
  while (first > 0 && held > 0) {
    if (reached[--first].Seat != 0) --held;
  }
  return first;
}

void KeepOnlyHostsKeys(std::vector<ReachedKey>& reached) {
  const KeyboardSnapshot keyboard = SaveKeyboard();
  const std::size_t first = FirstStillInKeyboard(reached);
  int fromReached = 0;
  for (std::size_t i = first; i < reached.size(); ++i) fromReached += reached[i].Seat != 0 ? 1 : 0;
  KeyboardSnapshot kept = keyboard;
  kept.First = 0;
  kept.Count = 0;
  int held = 0;  // the keyboard's next key, oldest first
  const auto keep = [&] {
    kept.Keys[static_cast<std::size_t>(kept.Count++)] =
        keyboard.Keys[static_cast<std::size_t>((keyboard.First + held) % KeyQueueCapacity)];
  };
  // Held keys older than `reached` are written already, so they are the host's.
  for (; held < keyboard.Count - fromReached; ++held) keep();
  std::vector<ReachedKey> left(reached.begin(),
                               reached.begin() + static_cast<std::ptrdiff_t>(first));
  for (std::size_t i = first; i < reached.size(); ++i) {
    const int seat = reached[i].Seat;
    if (seat == 0) {
      left.push_back(reached[i]);
      continue;
    }
    if (seat == HostSeat) {
      keep();
      left.push_back(reached[i]);
    }
    ++held;
  }
  RestoreKeyboard(kept);
  reached = std::move(left);
}
