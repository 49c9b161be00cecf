/*
 * Runs a machine in a room by the steady clock, counted from construction. Wait blocks on the link
 * until the nearest of its deadline, the next scripted key and the next report; TakeTyped hands
 * over the keys whose moment has come, and Leaves records why to go. All three read NextKey, but
 * only TakeTyped moves it.
 */
#include "backends/headless/room_peer.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "backends/headless/stop_signals.h"
#include "backends/shared/online_lines.h"
#include "services/screen_size.h"

namespace {

// A wait without a deadline still looks at the script's next key this often.
constexpr std::int64_t LongestWaitMicros = 50'000;

}  // namespace

RoomPeer::RoomPeer(std::unique_ptr<RoomConnection> connection, const RoomAddress& server, bool udp,
                   std::vector<ScriptedKey> keys, std::optional<std::int64_t> untilMs)
    : Link(std::move(connection), server, udp),
      Keys(std::move(keys)),
      UntilMs(untilMs),
      Start(std::chrono::steady_clock::now()) {}

bool RoomPeer::OpenScreen(int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  return true;
}

std::int64_t RoomPeer::RealMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               Start)
      .count();
}

void RoomPeer::ReportEach(std::int64_t everyMicros, std::function<void()> report) {
  Report = std::move(report);
  ReportEveryMicros = everyMicros;
  NextReportMicros = RealMicros() + everyMicros;
}

void RoomPeer::Wait(std::int64_t untilMicros, const FrameBuffer& screen) {
  Last = screen;
  if (Report && RealMicros() >= NextReportMicros) {
    // Counted from the planned time, not from now, so one late report does not shift the later
    // ones.
    NextReportMicros += ReportEveryMicros;
    Report();
  }
  std::int64_t until = untilMicros < 0 ? RealMicros() + LongestWaitMicros : untilMicros;
  // A key already due puts this in the past, so the wait returns at once and the key can be taken.
  if (NextKey < Keys.size()) until = std::min(until, Keys[NextKey].AtMs * 1000);
  if (Report) until = std::min(until, NextReportMicros);
  const std::int64_t micros = until - RealMicros();
  if (micros <= 0) return;
  // Rounded up: 400 microseconds left wait 1 ms, where plain division would give 0 and make the
  // caller spin.
  Link.WaitAtMost(std::chrono::milliseconds((micros + 999) / 1000));
}

std::vector<PeerDevice::Typed> RoomPeer::TakeTyped() {
  std::vector<Typed> typed;
  const std::int64_t nowMs = RealMicros() / 1000;
  for (; NextKey < Keys.size() && Keys[NextKey].AtMs <= nowMs; ++NextKey) {
    typed.push_back(Typed::Of(Keys[NextKey]));
  }
  return typed;
}

void RoomPeer::Tell(const std::optional<OnlineEvent>& event) {
  Say(event ? OnlineLine(*event) : "");
}

void RoomPeer::Say(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "orvan-headless: %s\n", line.c_str());
}

// A signal outranks the time limit, and that the lack of keys. Why is not cleared, so once true
// this stays true.
bool RoomPeer::Leaves(bool ownKeyEndsWait) {
  if (StopSignalled()) {
    Why = RunOutcome::End::Signal;
  } else if (UntilMs && RealMicros() > *UntilMs * 1000) {
    Why = RunOutcome::End::TimeLimit;
  } else if (ownKeyEndsWait && NextKey >= Keys.size()) {
    Why = RunOutcome::End::WaitingForKey;
  }
  return Why.has_value();
}
