#include "services/font.h"

#include <cstddef>

// Filled in at build time from the console font.
extern const std::array<std::uint8_t, 2048> PcFontGlyphBytes;

namespace {

// The console font is a sibling code page that differs from the PC's own in three codes;
// those three are drawn here.
constexpr Glyph CentSign = {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18};
constexpr Glyph YenSign = {0xCC, 0xCC, 0x78, 0xFC, 0x30, 0xFC, 0x30, 0x30};
constexpr Glyph RightGuillemet = {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00};

std::array<Glyph, 256> BuildGlyphs() {
  std::array<Glyph, 256> glyphs{};
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    for (std::size_t row = 0; row < Glyph().size(); ++row)
      glyphs[code][row] = PcFontGlyphBytes[code * Glyph().size() + row];
  }
  glyphs[155] = CentSign;
  glyphs[157] = YenSign;
  glyphs[175] = RightGuillemet;
  glyphs[0] = Glyph{};  // code 0 never draws anything
  return glyphs;
}

}  // namespace

const Glyph& GlyphOf(std::uint8_t code) {
  static const std::array<Glyph, 256> glyphs = BuildGlyphs();
  return glyphs[code];
}
