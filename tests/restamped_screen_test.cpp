// An online machine's screens as a display is given them: a screen restored for going back
// carries old versions, and what is handed on must still say which rows changed.
#include "backends/shared/restamped_screen.h"

#include <gtest/gtest.h>

#include "backends/shared/changed_areas.h"

namespace {

FrameBuffer Screen(std::uint8_t fill, std::uint64_t version) {
  FrameBuffer screen;
  screen.Width = 8;
  screen.Height = 4;
  screen.Pixels.assign(32, fill);
  screen.Version = version;
  screen.RowVersions.assign(4, version);
  return screen;
}

}  // namespace

TEST(RestampedScreen, RowsThatChangedAreNewWhateverVersionsTheScreenCarries) {
  RestampedScreen shown;
  FrameBuffer first = Screen(1, 5);
  ASSERT_TRUE(shown.Take(first));
  const FrameBuffer before = shown.Screen();
  EXPECT_FALSE(shown.Take(first));  // the same screen again: nothing to draw

  // Played again after going back: the same versions, another pixel in row 2.
  FrameBuffer replayed = Screen(1, 5);
  replayed.Pixels[2 * 8 + 3] = 9;
  ASSERT_TRUE(shown.Take(replayed));
  const FrameBuffer& after = shown.Screen();
  EXPECT_GT(after.Version, before.Version);
  EXPECT_EQ(after.Pixels, replayed.Pixels);
  const std::vector<ChangedArea> changed = ChangedAreas(before, after);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].First, 2);
  EXPECT_EQ(changed[0].End, 3);
  EXPECT_EQ(changed[0].Left, 3);
  EXPECT_EQ(changed[0].Right, 4);

  // Only the background changed: still a change to show.
  FrameBuffer background = replayed;
  background.Background = 4;
  EXPECT_TRUE(shown.Take(background));
  EXPECT_EQ(shown.Screen().Background, 4);
}
