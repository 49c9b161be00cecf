#pragma once
// A room's key messages, stamped, in order, for members who come later: kept end to end in one
// buffer, each after its length in two bytes, so the log holds little more than the messages.
// It counts the buffer's whole capacity, which never grows past the limit it was given.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class KeyLog {
 public:
  explicit KeyLog(std::size_t limit) : limit_(limit) {}

  // Appends `stamped`; false, and nothing kept, when it would pass the limit.
  bool Append(std::string_view stamped);
  // Lets every message go, and the memory they held.
  void Clear();

  std::size_t Count() const { return count_; }
  // The bytes the log holds.
  std::size_t Held() const { return bytes_.capacity(); }

  // Calls `each` with every message, in order.
  template <class Each>
  void ForEach(Each&& each) const {
    for (std::size_t at = 0; at < bytes_.size();) {
      const std::size_t size =
          static_cast<std::size_t>(bytes_[at]) | static_cast<std::size_t>(bytes_[at + 1]) << 8;
      each(std::string_view(reinterpret_cast<const char*>(bytes_.data() + at + 2), size));
      at += 2 + size;
    }
  }

 private:
  std::size_t limit_;
  std::vector<std::uint8_t> bytes_;
  std::size_t count_ = 0;
};
