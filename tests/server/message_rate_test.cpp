// The limit on a member's messages, as a table of the ways they may come: what an honest member
// sends passes however the server's stalls bunch it, and twice the limit never does.
#include "message_rate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = MessageRate::Clock;

// Messages `every` apart for `length`, from `from` on.
void Steady(std::vector<Clock::duration>& times, Clock::duration from, Clock::duration length,
            Clock::duration every) {
  for (auto at = from; at < from + length; at += every) times.push_back(at);
}

// `count` messages evenly over `length` from `from` on.
void Spread(std::vector<Clock::duration>& times, Clock::duration from, Clock::duration length,
            int count) {
  for (int i = 0; i < count; ++i) times.push_back(from + length * i / count);
}

// `count` messages at `at`, as a stall of the server hands them on.
void AtOnce(std::vector<Clock::duration>& times, Clock::duration at, int count) {
  times.insert(times.end(), static_cast<std::size_t>(count), at);
}

struct Pattern {
  std::string Name;
  std::vector<Clock::duration> Times;  // from the member's first message
  bool Passes;
};

std::vector<Pattern> Patterns() {
  const auto tick = std::chrono::microseconds(1s) / 33;  // one message a tick at the default speed
  const auto limit = std::chrono::duration_cast<Clock::duration>(1s) / limits::MessagesPerSecond;
  std::vector<Pattern> patterns;
  auto& steady = patterns.emplace_back(Pattern{"steady at the limit", {}, true});
  Steady(steady.Times, 0s, 10s, limit);
  // A stall of 10 s: a tick's messages and 15 keys typed, all read at its end.
  auto& stall = patterns.emplace_back(Pattern{"a burst after a stall", {}, true});
  Steady(stall.Times, 0s, 3s, tick);
  AtOnce(stall.Times, 13s, 330 + 15);
  Steady(stall.Times, 13s, 5s, tick);
  // Such stalls again and again.
  auto& again = patterns.emplace_back(Pattern{"stalls again and again", {}, true});
  for (auto at = 0s; at < 60s; at += 13s) {
    Steady(again.Times, at, 3s, tick);
    AtOnce(again.Times, at + 13s, 330);
  }
  auto& twice = patterns.emplace_back(Pattern{"twice the limit sustained", {}, false});
  Steady(twice.Times, 0s, 10s, limit / 2);
  // A window of a second from the first message would take 200 before its edge and 200 after:
  // twice the limit in 130 ms.
  auto& edge = patterns.emplace_back(Pattern{"a second's limit each side of an edge", {}, false});
  AtOnce(edge.Times, 0s, 1);
  Spread(edge.Times, 935ms, 65ms, 199);
  Spread(edge.Times, 1s, 65ms, 199);
  return patterns;
}

}  // namespace

TEST(MessageRate, HonestMembersPassHoweverStallsBunchThemAndTwiceTheLimitNever) {
  const Clock::time_point start = Clock::now();
  for (const Pattern& pattern : Patterns()) {
    MessageRate rate;
    bool passed = true;
    for (auto at : pattern.Times) passed = passed && rate.Within(start + at);
    EXPECT_EQ(passed, pattern.Passes) << pattern.Name;
  }
}
