#pragma once
// One character of any code 0..255 drawn as a string, centred like every text.
#include <cstdint>
#include <string_view>

#include "services/graphics.h"

inline void OutCharXY(int x, int y, std::uint8_t code) {
  const char text = static_cast<char>(code);
  OutTextXY(x, y, std::string_view(&text, 1));
}
