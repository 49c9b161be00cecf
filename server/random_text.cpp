#include "random_text.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace {

// Fills `bytes` from the kernel's CSPRNG, which blocks only until it is first seeded at boot.
void FillRandom(std::vector<unsigned char>& bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno != EINTR) throw std::system_error(errno, std::generic_category());
    if (got > 0) filled += static_cast<std::size_t>(got);
  }
}

}  // namespace

std::string RandomText(std::string_view alphabet, std::size_t length) {
  // A byte at or past the last whole multiple of the alphabet's size is dropped, so every
  // character is equally likely. Twice the bytes needed fall short about once in 40 million
  // room codes, never for the tokens' 16 digits.
  const std::size_t usable = 256 - 256 % alphabet.size();
  std::vector<unsigned char> bytes(2 * length);
  std::string text;
  text.reserve(length);
  while (text.size() < length) {
    FillRandom(bytes);
    for (unsigned char byte : bytes) {
      if (byte >= usable) continue;
      text += alphabet[byte % alphabet.size()];
      if (text.size() == length) break;
    }
  }
  return text;
}
