#pragma once
// The PC 8x8 font: eight row bytes per code, the most significant bit leftmost.
#include <array>
#include <cstdint>

using Glyph = std::array<std::uint8_t, 8>;

const Glyph& GlyphOf(std::uint8_t code);
