#pragma once
// The screens an online machine shows, copied with versions of its own. A screen restored for
// going back carries the versions it had then, and the run played again may reach the same
// versions with other pixels: so rows are compared with the copy taken last, and the copy's
// versions only grow, as a display's changed-part drawing expects.
#include <cstdint>

#include "services/backend.h"

class RestampedScreen {
 public:
  // Brings the copy up to `screen`; false when nothing changed.
  bool Take(const FrameBuffer& screen);
  const FrameBuffer& Screen() const { return Copy; }

 private:
  FrameBuffer Copy;
  std::uint64_t Versions = 0;
};
