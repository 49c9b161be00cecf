// The window thread is never left asleep by a message that did not get through: posts that
// SDL refuses are carried again, and the event loop finds frames and the program's end itself,
// also when its waits fail. No display is needed.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backends/window/event_loop.h"
#include "backends/window/message_courier.h"

namespace {

// A post that SDL refuses `refusals` times for each message before taking it.
class RefusingPost {
 public:
  explicit RefusingPost(int refusals) : Refusals(refusals) {}

  bool operator()(Message message) {
    std::lock_guard guard(Lock);
    ++Tries[message];
    Arrived.notify_all();
    if (Tries[message] <= Refusals) return false;
    ++Delivered[message];
    Arrived.notify_all();
    return true;
  }
  // How many times `message` got through, once it has (or after ten seconds, to fail, not hang).
  int DeliveredOnce(Message message) {
    std::unique_lock guard(Lock);
    Arrived.wait_for(guard, std::chrono::seconds(10), [&] { return Delivered[message] > 0; });
    return Delivered[message];
  }
  // How many times `message` was offered, once it has been (or after ten seconds).
  int TriedOnce(Message message) {
    std::unique_lock guard(Lock);
    Arrived.wait_for(guard, std::chrono::seconds(10), [&] { return Tries[message] > 0; });
    return Tries[message];
  }
  int TriesOf(Message message) {
    std::lock_guard guard(Lock);
    return Tries[message];
  }

 private:
  const int Refusals;
  std::mutex Lock;
  std::condition_variable Arrived;
  std::array<int, MessageCount> Tries{};
  std::array<int, MessageCount> Delivered{};
};

TEST(MessageCourier, CarriesEveryMessageThroughRefusedPosts) {
  for (int refusals : {0, 1, 5}) {
    RefusingPost post(refusals);
    {
      MessageCourier courier([&post](Message message) { return post(message); });
      courier.Send(FrameWaiting);
      courier.Send(ProgramEnded);
      EXPECT_EQ(post.DeliveredOnce(FrameWaiting), 1) << refusals << " refusals";
      EXPECT_EQ(post.DeliveredOnce(ProgramEnded), 1) << refusals << " refusals";
    }
  }
}

TEST(MessageCourier, StopsWhilePostsAreStillRefused) {
  RefusingPost post(1'000'000);
  {
    MessageCourier courier([&post](Message message) { return post(message); });
    courier.Send(FrameWaiting);
    ASSERT_GT(post.TriedOnce(FrameWaiting), 0) << "the courier never offered the message";
  }  // the destructor returns (a hang fails at the test's timeout)
  const int tries = post.TriesOf(FrameWaiting);
  // Absence cannot be waited for; a short look only catches a courier left running.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(post.TriesOf(FrameWaiting), tries) << "the courier went on posting after it stopped";
}

FrameBuffer ScreenOfVersion(std::uint64_t version) {
  FrameBuffer screen;
  screen.Width = 1;
  screen.Height = 1;
  screen.Pixels = {0};
  screen.Version = version;
  return screen;
}

struct FailingWaits {
  FrameMailbox Frames;
  EventLoopHooks Hooks;
  int Waits = 0;
  int Pauses = 0;
  std::uint64_t ShownVersion = 0;
  bool GaveUp = false;
};

// Every wait fails; after `failures` of them the program puts its last frame and ends.
void RunWithFailingWaits(FailingWaits& run, int failures) {
  run.Hooks.Wait = [&run, failures](SDL_Event&) {
    if (++run.Waits == failures) {
      run.Frames.Put(ScreenOfVersion(7));
      run.Frames.MarkEnded();
    }
    if (run.Waits > failures + 100) {
      run.GaveUp = true;
      run.Frames.MarkEnded();
    }
    return false;
  };
  run.Hooks.PauseAfterFailedWait = [&run] { ++run.Pauses; };
  run.Hooks.AfterWake = [&run] {
    FrameBuffer frame;
    if (run.Frames.Take(frame)) run.ShownVersion = frame.Version;
  };
  RunEventLoop(run.Frames, run.Hooks);
}

TEST(EventLoop, FailingWaitsPauseAndStillShowTheLastFrameAndEnd) {
  FailingWaits run;
  RunWithFailingWaits(run, 3);
  EXPECT_FALSE(run.GaveUp) << "the loop did not notice the program's end";
  EXPECT_EQ(run.Waits, 3);
  EXPECT_EQ(run.Pauses, 3) << "a failed wait was retried at once";
  EXPECT_EQ(run.ShownVersion, 7u);
}

TEST(EventLoop, AFrameWithoutItsMessageIsShownAtTheNextEvent) {
  FrameMailbox frames;
  EventLoopHooks hooks;
  std::uint64_t shown = 0;
  int events = 0;
  hooks.Wait = [&](SDL_Event& event) {
    event = {};
    event.type = SDL_KEYDOWN;
    if (++events == 1) frames.Put(ScreenOfVersion(3));  // its wake-up lost
    if (events == 2) frames.MarkEnded();  // nor did the end's message come: a key woke it
    return true;
  };
  hooks.AfterWake = [&] {
    FrameBuffer frame;
    if (frames.Take(frame) && shown == 0) shown = frame.Version;
  };
  RunEventLoop(frames, hooks);
  EXPECT_EQ(shown, 3u);
  EXPECT_EQ(events, 2);
}

}  // namespace
