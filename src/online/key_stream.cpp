/*
 * Merges the seats' keys into one order that comes out alike wherever the same keys are held. Add
 * appends to a seat's time-ordered list, which Between searches and merges, while Confirm and
 * Close raise the moment up to which Add takes no new key. Add and Truncate lower one shared mark,
 * the earliest change, by which OnlineGame decides whether to go back.
 */
#include "online/key_stream.h"

#include <algorithm>
#include <limits>
#include <tuple>
#include <utility>

namespace {

bool SameKey(const TimedKey& a, const TimedKey& b) {
  return a.AtMs == b.AtMs && a.Key.Extended == b.Key.Extended && a.Key.Char == b.Key.Char &&
         a.Key.Scan == b.Key.Scan;
}

constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();

}  // namespace

bool KeyStream::Add(int seat, std::uint32_t first, const std::vector<TimedKey>& keys) {
  Seat& held = Seats[seat];
  if (first > held.Keys.size()) return false;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // With 5 keys held, first 3 and four keys given, two are compared with numbers 3 and 4 and two
    // become 5 and 6.
    const std::size_t number = first + i;
    if (number < held.Keys.size()) {
      if (!SameKey(held.Keys[number], keys[i])) return false;
      continue;
    }
    const std::int64_t latest = held.Keys.empty() ? 0 : held.Keys.back().AtMs;
    // A key may not come before what its seat confirmed, nor before its own previous key.
    if (keys[i].AtMs < latest || keys[i].AtMs <= held.ConfirmedMs) return false;
    // Stays held even if a later key of the same call is refused.
    held.Keys.push_back(keys[i]);
    EarliestAdded = std::min(EarliestAdded, keys[i].AtMs);
  }
  return true;
}

void KeyStream::Confirm(int seat, std::int64_t ms) {
  Seats[seat].ConfirmedMs = std::max(Seats[seat].ConfirmedMs, ms);
}

void KeyStream::Close(int seat) {
  Seats[seat].ConfirmedMs = Forever;
}

void KeyStream::Reopen(int seat) {
  // At Forever, Add would refuse every new key; at -1 only the last held key's moment bounds them.
  if (Seats[seat].ConfirmedMs == Forever) Seats[seat].ConfirmedMs = -1;
}

void KeyStream::Truncate(int seat, std::uint32_t count) {
  std::vector<TimedKey>& held = Seats[seat].Keys;
  if (count >= held.size()) return;
  // In a time-ordered list the first key let go is the earliest; it must be read before the
  // resize.
  EarliestAdded = std::min(EarliestAdded, held[count].AtMs);
  held.resize(count);
}

std::int64_t KeyStream::ConfirmedByAll(const std::array<bool, MaxSeats + 1>& present) const {
  std::int64_t confirmed = Forever;
  for (int seat = 1; seat <= MaxSeats; ++seat) {
    if (present[seat]) confirmed = std::min(confirmed, Seats[seat].ConfirmedMs);
  }
  return confirmed;
}

std::vector<SeatedKey> KeyStream::Between(std::int64_t afterMs, std::int64_t throughMs) const {
  std::vector<SeatedKey> keys;
  for (int seat = 1; seat <= MaxSeats; ++seat) {
    const std::vector<TimedKey>& held = Seats[seat].Keys;
    // Keys are in order of time: the first after `afterMs` is found by halving.
    auto it = std::upper_bound(held.begin(), held.end(), afterMs,
                               [](std::int64_t ms, const TimedKey& key) { return ms < key.AtMs; });
    // The start is left out and the end included, so 0 to 100, then 100 to 200, brings a key at
    // 100 once.
    for (; it != held.end() && it->AtMs <= throughMs; ++it) {
      keys.push_back({it->AtMs, seat, static_cast<std::uint32_t>(it - held.begin()), it->Key});
    }
  }
  std::sort(keys.begin(), keys.end(), [](const SeatedKey& a, const SeatedKey& b) {
    return std::tie(a.AtMs, a.Seat, a.Sequence) < std::tie(b.AtMs, b.Seat, b.Sequence);
  });
  return keys;
}

std::int64_t KeyStream::TakeEarliestAdded() {
  return std::exchange(EarliestAdded, Forever);
}

std::vector<TimedKey> KeyStream::From(int seat, std::uint32_t first) const {
  const std::vector<TimedKey>& held = Seats[seat].Keys;
  if (first >= held.size()) return {};
  const std::size_t end = std::min(held.size(), first + MaxPacketKeys);
  return {held.begin() + first, held.begin() + static_cast<std::ptrdiff_t>(end)};
}
