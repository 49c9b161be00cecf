#pragma once
// When this machine owes the others its next message, and from which of its keys on it
// carries them.
#include <cstdint>

// With nothing to say, a message now and then is enough: the others' holds and pacing take the
// clock on from the last message, and hold only past 500 ms of lead over the confirmation it
// carried, so 100 ms of silence and a link's delay never make them wait; the server drops a
// seated member only after 3 s of silence. A third of the messages of a tick's cadence, and of
// the server's work.
inline constexpr std::int64_t IdleProgressMicros = 100'000;

class SendCadence {
 public:
  void Sent(std::int64_t nowMicros) { LastSentMicros = nowMicros; }
  // A round trip came far longer than usual: for a while messages go a tick apart again, since
  // a lost message is found lost and sent again only once later ones have come, and the
  // others' confirmations then come late enough to make them hold.
  void Stalled(std::int64_t nowMicros) { StalledMicros = nowMicros; }
  bool StallLasts(std::int64_t nowMicros) const;
  // When the next message is owed: about a tick on while this machine has something to say
  // (a stall lasting counts), seldom otherwise; at once before the first.
  std::int64_t DueMicros(bool somethingToSay, std::int64_t nowMicros) const;

 private:
  std::int64_t LastSentMicros = -1;
  std::int64_t StalledMicros = -1;
};

// The number of this machine's first key a message carries, `sent` of them gone already: over a
// reliable link (the relay: every message arrives, in order) each key goes once; over a lossy
// one every key that some other has not said it holds (`leastHeld` of them) goes again.
std::uint32_t FirstKeyToSend(std::uint32_t sent, bool reliable, std::uint32_t leastHeld);
