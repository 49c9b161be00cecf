#include "online/reached_keys.h"

#include <algorithm>

#include "rooms/seats.h"
#include "services/snapshot.h"

namespace {

bool SameKey(const ReachedKey& a, const ReachedKey& b) {
  return a.Seat == b.Seat && a.Key.AtMs == b.Key.AtMs && a.Key.Type == b.Key.Type &&
         a.Key.Char == b.Key.Char && a.Key.Scan == b.Key.Scan;
}

}  // namespace

bool TypeIntoKeyboard(PcKey key) {
  const int before = SaveKeyboard().Count;
  TypeKey(key);
  return SaveKeyboard().Count != before;
}

void TrimToKeyboard(std::vector<ReachedKey>& held) {
  const auto count = static_cast<std::size_t>(SaveKeyboard().Count);
  if (held.size() > count)
    held.erase(held.begin(), held.end() - static_cast<std::ptrdiff_t>(count));
}

const ReachedKey* OldestGuestsKeyHeld(std::vector<ReachedKey>& held) {
  TrimToKeyboard(held);
  const auto guests = std::find_if(held.begin(), held.end(),
                                   [](const ReachedKey& key) { return key.Seat != HostSeat; });
  return guests != held.end() ? &*guests : nullptr;
}

void KeepOnlyHostsKeys(std::vector<ReachedKey>& held, std::vector<ReachedKey>& reached) {
  TrimToKeyboard(held);
  const KeyboardSnapshot keyboard = SaveKeyboard();
  KeyboardSnapshot kept = keyboard;
  kept.First = 0;
  kept.Count = 0;
  // Keys older than any of `held` came before a going back to the program's start: the host's.
  const int older = keyboard.Count - static_cast<int>(held.size());
  std::vector<ReachedKey> left;
  for (int i = 0; i < keyboard.Count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i - older);
    const bool hosts = i < older || held[at].Seat == HostSeat;
    if (hosts) {
      kept.Keys[static_cast<std::size_t>(kept.Count++)] =
          keyboard.Keys[static_cast<std::size_t>((keyboard.First + i) % KeyQueueCapacity)];
      if (i >= older) left.push_back(held[at]);
      continue;
    }
    // Written only once it left the keyboard, so it is still among `reached`, unless a going
    // back brought it into the keyboard again after it was taken out already.
    const auto found = std::find_if(reached.rbegin(), reached.rend(),
                                    [&](const ReachedKey& key) { return SameKey(key, held[at]); });
    if (found != reached.rend()) reached.erase(std::next(found).base());
  }
  RestoreKeyboard(kept);
  held = std::move(left);
}
