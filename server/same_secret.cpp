#include "same_secret.h"

bool SameSecret(std::string_view shown, std::string_view kept) {
  if (shown.size() != kept.size()) return false;
  // Every byte's difference is gathered, with no way out at the first.
  unsigned char differs = 0;
  for (std::size_t at = 0; at < kept.size(); ++at) {
    differs |= static_cast<unsigned char>(shown[at] ^ kept[at]);
  }
  return differs == 0;
}
