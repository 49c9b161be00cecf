#include "backends/window/frame_mailbox.h"

#include <cstring>
#include <utility>

namespace {

bool RowsVersioned(const FrameBuffer& screen) {
  return screen.RowVersions.size() == static_cast<std::size_t>(screen.Height);
}

// Makes `copy` equal `source` by the rows whose versions differ: a frame of a game changes a
// few rows, and copying or comparing the whole screen at every frame would cost more than the
// rest of the frame's work.
void BringUpToDate(FrameBuffer& copy, const FrameBuffer& source) {
  if (copy.Width != source.Width || copy.Height != source.Height || !RowsVersioned(copy) ||
      !RowsVersioned(source) || copy.Pixels.size() != source.Pixels.size()) {
    copy = source;
    return;
  }
  const auto width = static_cast<std::size_t>(source.Width);
  for (std::size_t row = 0; row < source.RowVersions.size(); ++row) {
    if (copy.RowVersions[row] == source.RowVersions[row]) continue;
    std::memcpy(copy.Pixels.data() + row * width, source.Pixels.data() + row * width, width);
    copy.RowVersions[row] = source.RowVersions[row];
  }
  copy.Background = source.Background;
  copy.Version = source.Version;
}

}  // namespace

bool FrameMailbox::Put(const FrameBuffer& screen) {
  std::lock_guard guard(Lock);
  BringUpToDate(Waiting, screen);
  return !std::exchange(Fresh, true);
}

bool FrameMailbox::Take(FrameBuffer& frame) {
  std::lock_guard guard(Lock);
  if (!Fresh) return false;
  BringUpToDate(frame, Waiting);
  Fresh = false;
  return true;
}
