/*
 * Draws a line of text into a fresh picture of palette indices, glyph by glyph, writing only the
 * lit pixels.
 */
#include "backends/window/status_line.h"

#include <cstdint>

#include "services/font.h"

namespace {

constexpr int GlyphSize = 8;
constexpr int TextTop = (StatusRows - GlyphSize) / 2;
constexpr int TextLeft = GlyphSize;  // a character's room from the edge
constexpr std::uint8_t TextColour = 7;

}  // namespace

FrameBuffer StatusPicture(const std::string& text, int width) {
  FrameBuffer picture;
  picture.Width = width;
  picture.Height = StatusRows;
  picture.Pixels.assign(static_cast<std::size_t>(width) * StatusRows, 0);
  int left = TextLeft;
  for (const char character : text) {
    // A glyph that would not fit whole is left out, which also keeps writes inside their row:
    // width 320 holds 39 characters.
    if (left + GlyphSize > width) break;
    // Where char is signed, bytes above 127 are negative until cast.
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(character));
    for (int row = 0; row < GlyphSize; ++row) {
      for (int column = 0; column < GlyphSize; ++column) {
        // The highest bit is the leftmost column.
        if (!(glyph[row] & (0x80 >> column))) continue;
        const std::size_t at = static_cast<std::size_t>(TextTop + row) * width + left + column;
        picture.Pixels[at] = TextColour;
      }
    }
    left += GlyphSize;
  }
  return picture;
}
