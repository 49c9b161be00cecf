#pragma once
// Rounding for screen positions and upper-casing for keys.
#include <cmath>
#include <cstdint>

// R rounds to the nearest integer, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
inline int R(double value) {
  return static_cast<int>(std::nearbyint(value));
}

// "a".."z" become "A".."Z"; every other character stays.
inline std::uint8_t UpCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}
