/*
 * Packs the game state, the random state and the screen into one run of bytes and hashes it to 32
 * bits. DigestOf fills a Bytes buffer field by field; the order and width of the fields shape the
 * result, so two machines agree only if both add them alike.
 */
#include "online/game_digest.h"

#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// The state field by field in a fixed byte order, so every machine's compiler digests the same
// bytes.
class Bytes {
 public:
  template <typename T>
  void Add(T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      // Lowest byte first, by shifting rather than by copying memory: a 32-bit 258 goes in as 2,
      // 1, 0, 0.
      Data.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    }
  }
  template <typename T, std::size_t N>
  void AddAll(const std::array<T, N>& values) {
    for (const T& value : values) Add(value);
  }
  std::vector<std::uint8_t> Data;
};

}  // namespace

std::uint32_t DigestOf(const GameState& state, const FrameBuffer& screen,
                       std::uint32_t randomState) {
  Bytes bytes;
  bytes.Add(randomState);
  bytes.Add(state.PlayerCount);
  bytes.Add(state.TickDelay);
  bytes.AddAll(state.X);
  bytes.AddAll(state.Y);
  bytes.AddAll(state.Alive);
  bytes.AddAll(state.Colour);
  bytes.AddAll(state.Direction);
  bytes.Add(state.LastKey);
  bytes.Add(state.MenuKey);
  for (char c : state.ResultText) bytes.Add(c);
  // The size goes in too, since the same run of pixels could fill screens of different shapes.
  bytes.Add(static_cast<std::uint32_t>(screen.Width));
  bytes.Add(static_cast<std::uint32_t>(screen.Height));
  bytes.Add(screen.Background);
  bytes.Data.insert(bytes.Data.end(), screen.Pixels.begin(), screen.Pixels.end());
  return XXH32(bytes.Data.data(), bytes.Data.size(), 0);
}
