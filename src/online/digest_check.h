#pragma once
// The digests a machine compares with the others': its own at each resume point every machine
// has confirmed, theirs as they come, and the first of theirs that differs from its own.
#include <cstdint>
#include <optional>
#include <vector>

#include "online/packet.h"

struct SeatDigest {
  int Seat = 0;
  GameDigest Digest;
};

class DigestCheck {
 public:
  // This machine's digest of a point now final here; one no later than the newest is passed
  // over (a point played again after going back).
  void Own(const GameDigest& digest);
  // Another seat's, as it came (a copy compares alike).
  void Theirs(int seat, const GameDigest& digest) { TheirDigests.push_back({seat, digest}); }
  // Compares every digest of theirs whose moment this machine has a digest of: the first that
  // differs, if any (from then on this machine's of that moment is the one to send). Theirs of
  // moments not final here wait, and are dropped once long gone.
  std::optional<SeatDigest> Compare();
  // The digest the next message carries: one that differs, else the newest of a moment every
  // machine has confirmed (`finalMs`) that has not gone yet.
  const GameDigest* ToSend(std::int64_t finalMs) const;
  void Sent(const GameDigest& digest) { SentMs = digest.AtMs; }

 private:
  std::vector<GameDigest> OwnDigests;  // the newest few, oldest first
  std::vector<SeatDigest> TheirDigests;
  std::int64_t SentMs = -1;
  std::optional<GameDigest> Differing;  // this machine's, where another's differs from it
};
