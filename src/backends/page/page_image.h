#pragma once
// The screen as the page's canvas holds it: red, green, blue and alpha for every pixel, in the
// palette's colours. Only the parts that changed since the last update are converted again, and
// only those go to the canvas: a tick of play changes a few pixels.
#include <cstdint>
#include <vector>

#include "backends/shared/changed_areas.h"
#include "services/backend.h"

class PageImage {
 public:
  // Brings the image up to `screen` and says which parts changed (none: nothing to draw).
  std::vector<ChangedArea> Update(const FrameBuffer& screen);
  const std::uint8_t* Rgba() const { return Pixels.data(); }

 private:
  void Convert(const ChangedArea& area);

  FrameBuffer Shown;  // the screen the image was made from
  std::vector<std::uint8_t> Pixels;
};
