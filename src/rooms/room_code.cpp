/*
 * Checks the length, then turns each character into a capital and gives nothing at the first one
 * outside the alphabet.
 */
#include "rooms/room_code.h"

#include <cctype>

std::optional<std::string> NormalRoomCode(std::string_view text) {
  if (text.size() != RoomCodeLength) return std::nullopt;
  std::string code;
  for (char c : text) {
    char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (RoomCodeAlphabet.find(upper) == std::string_view::npos) return std::nullopt;
    code += upper;
  }
  return code;
}
