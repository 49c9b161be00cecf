#include "online/game_digest.h"

#include <array>
#include <concepts>
#include <string>

#include "state/game_state_fields.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Numbers in a fixed byte order, so every machine's compiler digests the same bytes; a text
// with its length, so that it and what follows cannot trade characters.
class Digest {
 public:
  Digest() { XXH3_64bits_reset(&Hash); }
  template <std::integral T>
  void Add(T value) {
    std::array<std::uint8_t, sizeof(T)> bytes{};
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    }
    AddBytes(bytes.data(), bytes.size());
  }
  template <typename T, std::size_t N>
  void Add(const std::array<T, N>& values) {
    for (const T& value : values) Add(value);
  }
  void Add(const std::string& text) {
    Add(static_cast<std::uint32_t>(text.size()));
    AddBytes(text.data(), text.size());
  }
  void AddBytes(const void* data, std::size_t size) { XXH3_64bits_update(&Hash, data, size); }
  // The low half: a message carries 32 bits, enough to tell two games apart.
  std::uint32_t Value() const { return static_cast<std::uint32_t>(XXH3_64bits_digest(&Hash)); }

 private:
  XXH3_state_t Hash;
};

}  // namespace

std::uint32_t DigestOf(const GameState& state, const FrameBuffer& screen,
                       std::uint32_t randomState) {
  Digest digest;
  digest.Add(randomState);
  ForEachStateField([&](const char*, auto member) { digest.Add(state.*member); });
  digest.Add(static_cast<std::uint32_t>(screen.Width));
  digest.Add(static_cast<std::uint32_t>(screen.Height));
  digest.Add(screen.Background);
  digest.AddBytes(screen.Pixels.data(), screen.Pixels.size());
  return digest.Value();
}
