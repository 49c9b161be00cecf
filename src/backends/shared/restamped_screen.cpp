/*
 * Take copies over only the rows whose bytes differ and stamps them from the same counter as the
 * whole frame: three changed rows after version 10 get 11 to 13, the frame 14.
 */
#include "backends/shared/restamped_screen.h"

#include <cstring>

bool RestampedScreen::Take(const FrameBuffer& screen) {
  bool changed = Copy.Background != screen.Background;
  if (Copy.Width != screen.Width || Copy.Height != screen.Height ||
      Copy.Pixels.size() != screen.Pixels.size()) {
    Copy.Width = screen.Width;
    Copy.Height = screen.Height;
    // A new row drawn wholly in 0xFF equals this fill, so it keeps version 0.
    Copy.Pixels.assign(screen.Pixels.size(), 0xFF);
    Copy.RowVersions.assign(static_cast<std::size_t>(screen.Height), 0);
    changed = true;
  }
  const auto width = static_cast<std::size_t>(screen.Width);
  for (std::size_t row = 0; row < Copy.RowVersions.size(); ++row) {
    std::uint8_t* shown = Copy.Pixels.data() + row * width;
    const std::uint8_t* drawn = screen.Pixels.data() + row * width;
    if (std::memcmp(shown, drawn, width) == 0) continue;
    std::memcpy(shown, drawn, width);
    Copy.RowVersions[row] = ++Versions;
    changed = true;
  }
  if (!changed) return false;
  Copy.Background = screen.Background;
  Copy.Version = ++Versions;
  return true;
}
