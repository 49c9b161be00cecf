#include "backends/page/page_image.h"

#include <algorithm>
#include <cstring>

#include "backends/shared/palette.h"

RowSpan PageImage::Update(const FrameBuffer& screen) {
  const bool resized = screen.Width != Width || screen.Height != Height;
  if (!resized && screen.Version == Version) return {};
  if (resized) {
    Width = screen.Width;
    Height = screen.Height;
    Shown.assign(screen.Pixels.size(), 0);
    Pixels.assign(screen.Pixels.size() * 4, 0);
  }
  const bool everyRow = resized || screen.Background != Background;
  Background = screen.Background;
  Version = screen.Version;
  int first = Height;
  int last = -1;
  for (int row = 0; row < Height; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * Width;
    if (!everyRow && std::memcmp(&Shown[start], &screen.Pixels[start], Width) == 0) continue;
    Convert(screen, row);
    first = std::min(first, row);
    last = row;
  }
  if (last < 0) return {};
  return {first, last - first + 1};
}

void PageImage::Convert(const FrameBuffer& screen, int row) {
  const std::size_t start = static_cast<std::size_t>(row) * Width;
  std::memcpy(&Shown[start], &screen.Pixels[start], Width);
  std::uint8_t* out = &Pixels[start * 4];
  for (int x = 0; x < Width; ++x) {
    const Rgb colour = ShownColour(Shown[start + x], Background);
    *out++ = colour.Red;
    *out++ = colour.Green;
    *out++ = colour.Blue;
    *out++ = 255;
  }
}
