// The keyboard as the program sees it: queue order and size, two-character keys, Ctrl-Break.
#include "services/keyboard.h"

#include <gtest/gtest.h>

#include "services/active_backend.h"
#include "services/colours.h"
#include "services/graphics.h"
#include "support/screen_fixture.h"

// A reader that gets 0 has to read once more for the scan code; the next key, 'a', waits until
// both halves are taken.
TEST(Keyboard, KeyWithoutCharacterComesAsZeroThenScanCode) {
  HeadlessScreen screen;
  TypeKey(PcKey::WithScan(77));
  TypeKey(PcKey::Character('a'));
  ASSERT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed()) << "the scan code waits as a second character";
  EXPECT_EQ(ReadKey(), 77);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
}

// Of 'a' to 't' the first fifteen, 'a' to 'o', stay, and the late ones are lost.
TEST(Keyboard, HoldsFifteenKeysAndDropsTheRest) {
  HeadlessScreen screen;
  for (int i = 0; i < 20; ++i) TypeKey(PcKey::Character(static_cast<std::uint8_t>('a' + i)));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKey(), 'a' + i);
  EXPECT_FALSE(KeyPressed());
  TypeKey(PcKey::Character('z'));
  EXPECT_EQ(ReadKey(), 'z') << "room again once keys are read";
}

TEST(Keyboard, CtrlBreakDiscardsWaitingKeysWritesCaretCAndEndsWith255) {
  HeadlessScreen screen;
  TypeKey(PcKey::Character('q'));
  TypeBreak();
  EXPECT_TRUE(KeyPressed());
  // The break counts as a waiting key, but reading it ends the run: 255 is the exit code, where a
  // returned 'q' would have given 113.
  EXPECT_EQ(RunOnBackend(screen.Backend(), [] { return static_cast<int>(ReadKey()); }), 255);
  EXPECT_FALSE(KeyPressed());
  EXPECT_GT(CountColour(LightGray, 0, 0, 15, 7).Inside, 10) << "^C at the text cursor, top left";
  EXPECT_EQ(CountColour(LightGray, 0, 0, 15, 7).Outside, 0);
}

// Character 3 comes through ReadKey as typed, whereas TypeBreak ends the program.
TEST(Keyboard, CtrlCIsAnOrdinaryKey) {
  HeadlessScreen screen;
  TypeKey(PcKey::Character(3));
  EXPECT_EQ(ReadKey(), 3);
}
