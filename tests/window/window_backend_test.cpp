// The program's side of the window: what it hands over at its waits, and keys from the window
// thread waking a blocked key read. No display is needed.
#include "backends/window/window_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "services/active_backend.h"
#include "services/delay.h"
#include "services/graphics.h"
#include "services/keyboard.h"

namespace {

class WindowBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKeyboard();
    UseBackend(&Backend);
    std::int16_t driver = 0;
    std::int16_t mode = 0;
    InitGraph(driver, mode, " ");
    ASSERT_EQ(GraphResult(), GrOk);
  }
  void TearDown() override { UseBackend(nullptr); }

  FrameMailbox Frames;
  std::atomic<int> Wakes{0};
  WindowBackend Backend{&Frames, [this] { ++Wakes; }};
  FrameBuffer Taken;
};

TEST_F(WindowBackendTest, TheLastPixelBeforeAKeyReadIsHandedBeforeTheReadBlocks) {
  PutPixel(639, 479, 14);
  std::thread window([this] {
    // Typed only once the frame is there (or, failing that, after a long while, so that a
    // missing frame fails the test rather than hanging it).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    FrameBuffer frame;
    bool handed = false;
    while (!(handed = Frames.Take(frame)) && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
    Backend.Typed(
        ScriptedKey::Of(PcKey::Character(handed && frame.At(639, 479) == 14 ? 'y' : 'n')));
  });
  EXPECT_EQ(ReadKey(), 'y');
  window.join();
  EXPECT_EQ(Wakes, 1);
}

TEST_F(WindowBackendTest, WaitingOnAnUnchangedScreenHandsNothingMore) {
  Delay(1);
  ASSERT_TRUE(Frames.Take(Taken));
  for (int i = 0; i < 3; ++i) Delay(20);
  TypeKey(PcKey::Character('q'));
  EXPECT_EQ(ReadKey(), 'q');
  EXPECT_FALSE(Frames.Take(Taken));
  EXPECT_EQ(Wakes, 1);
}

TEST_F(WindowBackendTest, AChangeDuringPlayReachesTheWindowWithinAFrame) {
  Backend.SetRefreshRate(60);
  for (int colour = 1; colour <= 15; ++colour) {
    PutPixel(colour, 0, colour);
    Delay(1);
  }
  SetBkColor(1);
  Delay(20);  // longer than a display frame, and nothing drawn after the change
  ASSERT_TRUE(Frames.Take(Taken));
  EXPECT_EQ(Taken.Background, 1);
  for (int colour = 1; colour <= 15; ++colour) EXPECT_EQ(Taken.At(colour, 0), colour);
}

TEST(WindowBackend, WithoutAWindowGraphicsDoNotStart) {
  WindowBackend none(nullptr, [] {});
  UseBackend(&none);
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  InitGraph(driver, mode, " ");
  EXPECT_NE(GraphResult(), GrOk);
  UseBackend(nullptr);
}

}  // namespace
