/*
 * Pairs key presses with the first frame that shows their turn, and returns the delays in
 * milliseconds. PresentLog gathers presents under a lock; KeyToScreenMs then finds its place in
 * the waits and presents by binary search, so all three lists must be in ascending time on one
 * clock.
 */
#include "key_latency.h"

#include <algorithm>
#include <utility>

void PresentLog::Note(PresentRecord record) {
  std::lock_guard guard(Lock);
  Records.push_back(record);
}

std::vector<PresentRecord> PresentLog::Take() {
  std::lock_guard guard(Lock);
  // Empties the log as it is read, so each record is handed out once.
  return std::exchange(Records, {});
}

namespace {

// The index of the first record entered after `micros`; records.size() when none is.
template <typename Record, typename Micros>
std::size_t FirstAfter(const std::vector<Record>& records, std::int64_t micros, Micros of) {
  const auto found = std::upper_bound(
      records.begin(), records.end(), micros,
      [&of](std::int64_t value, const Record& record) { return value < of(record); });
  return static_cast<std::size_t>(found - records.begin());
}

}  // namespace

std::vector<double> KeyToScreenMs(const std::vector<std::int64_t>& pressMicros,
                                  const std::vector<WaitRecord>& waits,
                                  const std::vector<PresentRecord>& presents) {
  std::vector<double> latencies;
  const auto entered = [](const WaitRecord& wait) { return wait.EnteredMicros; };
  const auto presented = [](const PresentRecord& present) { return present.Micros; };
  for (std::size_t k = 0; k < pressMicros.size(); ++k) {
    const std::int64_t press = pressMicros[k];
    // A tick after the next key could be that key's doing.
    const std::size_t end =
        k + 1 < pressMicros.size() ? FirstAfter(waits, pressMicros[k + 1], entered) : waits.size();
    std::size_t next = FirstAfter(waits, press, entered);
    // The wait before the press supplies the old heading. A negative deadline marks a wait without
    // a tick, which drops the press.
    if (next == 0 || next >= end || waits[next - 1].DeadlineMicros < 0) continue;
    const char before = waits[next - 1].Heading;
    while (next < end && waits[next].DeadlineMicros >= 0 && waits[next].Heading == before) ++next;
    if (next >= end || waits[next].DeadlineMicros < 0) continue;
    const WaitRecord& turned = waits[next];
    // Presents of older screens are passed over. With a press at 1000, the turned tick at 61000
    // and its screen presented at 62000, the latency is 61.0 ms.
    for (std::size_t i = FirstAfter(presents, turned.EnteredMicros, presented); i < presents.size();
         ++i) {
      if (presents[i].ScreenVersion < turned.ScreenVersion) continue;
      latencies.push_back(static_cast<double>(presents[i].Micros - press) / 1000.0);
      break;
    }
  }
  return latencies;
}
