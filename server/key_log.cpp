/*
 * Stores messages end to end in one byte buffer, each behind its length, low byte first, as
 * ForEach reads it.
 */
#include "key_log.h"

#include <algorithm>
#include <limits>

bool KeyLog::Append(std::string_view stamped) {
  const std::size_t needed = bytes_.size() + 2 + stamped.size();
  if (needed > limit_ || stamped.size() > std::numeric_limits<std::uint16_t>::max()) return false;
  if (needed > bytes_.capacity()) {
    // Doubling as a vector would, but never past the limit.
    bytes_.reserve(std::min(limit_, std::max(needed, 2 * bytes_.capacity())));
  }
  // 300 bytes are stored as 44, 1: 44 + 1 * 256.
  bytes_.push_back(static_cast<std::uint8_t>(stamped.size() & 0xff));
  bytes_.push_back(static_cast<std::uint8_t>(stamped.size() >> 8));
  bytes_.insert(bytes_.end(), stamped.begin(), stamped.end());
  ++count_;
  return true;
}

void KeyLog::Clear() {
  // clear() would keep the capacity, which Held counts.
  std::vector<std::uint8_t>().swap(bytes_);
  count_ = 0;
}
