#pragma once
// The host's machine of a quick match starts its room's first game by itself: once every seat
// is held, or a while after the last arrival, it types the menu's keys for three players (the
// computer's in the empty seats) and the start, then, should the host type nothing on the
// colour screen, the key that ends it QuickStartAfter after the last arrival. Its keys are the
// host's, like any other.
#include <cstdint>
#include <optional>

#include "services/backend.h"

class QuickStart {
 public:
  explicit QuickStart(bool on) : Phase(on ? Step::Waiting : Step::Done) {}
  void Arrived(std::int64_t nowMicros) { LastArrivalMicros = nowMicros; }
  // In a wait for the host's key, with none of the host's on its way: the key due now, if any.
  // `hostKeys`: how many keys the host's seat has typed so far.
  std::optional<PcKey> KeyDue(std::int64_t nowMicros, bool inMenu, int playerCount, bool full,
                              std::uint32_t hostKeys);

 private:
  enum class Step { Waiting, ColoursShown, Done };
  Step Phase;
  std::int64_t LastArrivalMicros = -1;
  std::int64_t StartedMicros = 0;
  std::uint32_t HostKeysAtStart = 0;
};
