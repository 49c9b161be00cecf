/*
 * Keeps a copy of the last screen and its RGBA conversion, and brings both up to date together.
 * Update finds the changed areas by comparing against the copy, refreshes the copy there and has
 * Convert recolour them from it.
 */
#include "backends/page/page_image.h"

#include <algorithm>

#include "backends/shared/palette.h"

std::vector<ChangedArea> PageImage::Update(const FrameBuffer& screen) {
  if (!SameLayout(Shown, screen)) {
    Shown = screen;
    Pixels.assign(screen.Pixels.size() * 4, 0);
    const ChangedArea whole{0, screen.Height, 0, screen.Width};
    Convert(whole);
    return {whole};
  }
  // An equal version is taken as an unchanged screen, without comparing pixels.
  if (screen.Version == Shown.Version) return {};
  std::vector<ChangedArea> changed = ChangedAreas(Shown, screen);
  for (const ChangedArea& area : changed) {
    const auto from =
        screen.Pixels.begin() + static_cast<std::ptrdiff_t>(area.First) * screen.Width;
    const auto to = screen.Pixels.begin() + static_cast<std::ptrdiff_t>(area.End) * screen.Width;
    // Whole rows are copied, and before Convert, which reads its pixels from Shown.
    std::copy(from, to, Shown.Pixels.begin() + (from - screen.Pixels.begin()));
    Convert(area);
  }
  // Rows outside the areas hold the same pixels, whatever their versions say.
  Shown.RowVersions = screen.RowVersions;
  Shown.Version = screen.Version;
  return changed;
}

void PageImage::Convert(const ChangedArea& area) {
  for (int row = area.First; row < area.End; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * Shown.Width;
    // Four bytes a pixel: in a screen 320 wide, row 2 and column 5 start at byte (640 + 5) * 4 =
    // 2580.
    std::uint8_t* out = &Pixels[(start + area.Left) * 4];
    for (int x = area.Left; x < area.Right; ++x) {
      const Rgb colour = ShownColour(Shown.Pixels[start + x], Shown.Background);
      *out++ = colour.Red;
      *out++ = colour.Green;
      *out++ = colour.Blue;
      *out++ = 255;
    }
  }
}
