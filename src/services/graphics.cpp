/*
 * Keeps one indexed framebuffer and the drawing state (colour, text size, justification) that the
 * text calls share. InitGraph sizes the buffer as the backend reports; until then it is empty and
 * drawing leaves no trace. Text runs through DrawGlyphs into PutPixel, which clips each point and
 * stamps the screen and its row with a new version. SaveGraphics and RestoreGraphics move all of
 * this state as one value.
 */
#include "services/graphics.h"

#include <algorithm>
#include <utility>

#include "services/active_backend.h"
#include "services/colours.h"
#include "services/font.h"
#include "services/snapshot.h"

namespace {

FrameBuffer Screen;
int LastResult = GrOk;
int DrawColour = White;
int TextSize = 1;
int JustifyX = LeftText;
int JustifyY = TopText;
constexpr int VgaDriver = 9;
constexpr int VgaHiMode = 2;

// An empty screen has width and height 0, so every point is outside and no pixel memory is
// touched.
bool Inside(int x, int y) {
  return x >= 0 && y >= 0 && x < Screen.Width && y < Screen.Height;
}

// Glyph pixels only: what lies between strokes stays as it was. Cells past the right or
// bottom edge are drawn as far as they reach.
void DrawGlyphs(int left, int top, std::string_view text, int size, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(text[i]));
    const int cellLeft = left + static_cast<int>(i) * 8 * size;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        // Column 2 tests bit 0x20; each set bit becomes a block of size by size pixels.
        if (!(glyph[row] & (0x80 >> column))) continue;
        for (int dy = 0; dy < size; ++dy) {
          for (int dx = 0; dx < size; ++dx) {
            PutPixel(cellLeft + column * size + dx, top + row * size + dy, colour);
          }
        }
      }
    }
  }
}

}  // namespace

const FrameBuffer& CurrentScreen() {
  return Screen;
}

void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view /*driverPath*/) {
  int width = 0;
  int height = 0;
  if (!CurrentBackend().OpenScreen(width, height)) {
    driver = GrNotDetected;
    LastResult = GrNotDetected;
    // After a failed start drawing is clipped away entirely and GetMaxX gives -1.
    Screen = FrameBuffer{};
    return;
  }
  driver = VgaDriver;
  mode = VgaHiMode;
  Screen.Width = width;
  Screen.Height = height;
  Screen.Pixels.assign(static_cast<std::size_t>(width) * height, 0);
  Screen.Background = 0;
  // Bumped before the rows are stamped, so that they carry the new version.
  ++Screen.Version;
  Screen.RowVersions.assign(static_cast<std::size_t>(height), Screen.Version);
  DrawColour = White;
  TextSize = 1;
  JustifyX = LeftText;
  JustifyY = TopText;
  LastResult = GrOk;
}

int GraphResult() {
  return std::exchange(LastResult, GrOk);
}

void CloseGraph() {
  CurrentBackend().CloseScreen();
}

int GetMaxX() {
  return Screen.Width - 1;
}
int GetMaxY() {
  return Screen.Height - 1;
}

void ClearDevice() {
  std::fill(Screen.Pixels.begin(), Screen.Pixels.end(), Black);
  ++Screen.Version;
  std::fill(Screen.RowVersions.begin(), Screen.RowVersions.end(), Screen.Version);
}

void SetBkColor(int colour) {
  Screen.Background = static_cast<std::uint8_t>(colour & 15);
  ++Screen.Version;
}

void SetColor(int colour) {
  DrawColour = colour & 15;
}

void SetTextStyle(int /*font*/, int /*direction*/, int size) {
  TextSize = std::max(size, 1);
}

void SetTextJustify(int horizontal, int vertical) {
  JustifyX = horizontal;
  JustifyY = vertical;
}

void OutTextXY(int x, int y, std::string_view text) {
  const int width = 8 * TextSize * static_cast<int>(text.size());
  const int height = 8 * TextSize;
  int left = x;
  // "AB" at size 1 is 16 pixels wide: centred on x = 100 it starts at 93, right-justified at 85,
  // so its last column is 100.
  if (JustifyX == CenterText) left = x - width / 2 + 1;
  if (JustifyX == RightText) left = x - width + 1;
  int top = y;
  if (JustifyY == CenterText) top = y - height / 2;
  if (JustifyY == BottomText) top = y - height + 1;
  // Tested after justification, so a long centred string can vanish whole, while text past the
  // other edges is only clipped.
  if (left < 0) return;
  DrawGlyphs(left, top, text, TextSize, DrawColour);
}

int GetPixel(int x, int y) {
  return Inside(x, y) ? Screen.At(x, y) : 0;
}

void PutPixel(int x, int y, int colour) {
  if (!Inside(x, y)) return;
  Screen.Pixels[static_cast<std::size_t>(y) * Screen.Width + x] =
      static_cast<std::uint8_t>(colour & 15);
  // Counts up even when the pixel already had this colour.
  Screen.RowVersions[static_cast<std::size_t>(y)] = ++Screen.Version;
}

GraphicsSnapshot SaveGraphics() {
  return {Screen, LastResult, DrawColour, TextSize, JustifyX, JustifyY};
}

void RestoreGraphics(const GraphicsSnapshot& snapshot) {
  // Higher than both versions, so the restored screen cannot pass for one already seen: with 7 now
  // and 4 saved it becomes 8.
  const std::uint64_t version = std::max(Screen.Version, snapshot.Screen.Version) + 1;
  Screen = snapshot.Screen;
  Screen.Version = version;
  std::fill(Screen.RowVersions.begin(), Screen.RowVersions.end(), version);
  LastResult = snapshot.LastResult;
  DrawColour = snapshot.DrawColour;
  TextSize = snapshot.TextSize;
  JustifyX = snapshot.JustifyX;
  JustifyY = snapshot.JustifyY;
}

// Takes size and colour from here, not from SetTextStyle and SetColor, and leaves their settings
// alone.
void DrawConsoleText(int column, int row, std::string_view text, int colour) {
  DrawGlyphs(column * 8, row * 8, text, 1, colour);
}
