#pragma once
// The screen as the page's canvas holds it: red, green, blue and alpha for every pixel, in the
// palette's colours. Only the rows that changed since the last update are converted again.
#include <cstdint>
#include <vector>

#include "services/backend.h"

struct RowSpan {
  int First = 0;
  int Count = 0;  // 0: nothing changed
};

class PageImage {
 public:
  // Brings the image up to `screen` and says which rows changed.
  RowSpan Update(const FrameBuffer& screen);
  const std::uint8_t* Rgba() const { return Pixels.data(); }

 private:
  void Convert(const FrameBuffer& screen, int row);

  std::vector<std::uint8_t> Shown;  // the colour indices the image was made from
  std::vector<std::uint8_t> Pixels;
  int Width = 0;
  int Height = 0;
  std::uint8_t Background = 0;
  std::uint64_t Version = 0;
};
