// The mailbox brings the window's copy of the screen up to date by the rows whose versions
// changed: whatever the order of puts and takes, a take gives exactly the last screen put.
#include "backends/window/frame_mailbox.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Draws as the graphics layer does: each pixel written stamps its row with the new version.
void Paint(FrameBuffer& screen, int x, int y, std::uint8_t colour) {
  screen.Pixels[static_cast<std::size_t>(y) * screen.Width + x] = colour;
  screen.RowVersions[static_cast<std::size_t>(y)] = ++screen.Version;
}

TEST(FrameMailbox, ATakeGivesTheLastScreenPutWhateverTheOrder) {
  FrameBuffer screen;
  screen.Width = 40;
  screen.Height = 30;
  screen.Pixels.assign(40 * 30, 0);
  screen.RowVersions.assign(30, 1);
  screen.Version = 1;
  FrameMailbox frames;
  FrameBuffer put;
  FrameBuffer taken;
  std::mt19937 random(12);
  for (int step = 0; step < 400; ++step) {
    for (int drawn = static_cast<int>(random() % 4); drawn > 0; --drawn) {
      Paint(screen, static_cast<int>(random() % 40), static_cast<int>(random() % 30),
            static_cast<std::uint8_t>(random() % 16));
    }
    if (step % 50 == 0) screen.Background = static_cast<std::uint8_t>(random() % 16);
    if (random() % 3 != 0) {
      frames.Put(screen);
      put = screen;
    }
    if (random() % 2 == 0 && frames.Take(taken)) {
      ASSERT_EQ(taken.Pixels, put.Pixels) << "step " << step;
      ASSERT_EQ(taken.Version, put.Version) << "step " << step;
      ASSERT_EQ(taken.Background, put.Background) << "step " << step;
    }
  }
}

}  // namespace
