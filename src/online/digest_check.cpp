/*
 * Pairs this machine's digests with the other seats' by moment, so either side may come first.
 * Compare removes what it has matched, and once it finds a difference, ToSend keeps returning this
 * machine's digest of that moment.
 */
#include "online/digest_check.h"

#include <algorithm>

namespace {

constexpr std::size_t DigestsKept = 32;

}  // namespace

void DigestCheck::Own(const GameDigest& digest) {
  if (!OwnDigests.empty() && OwnDigests.back().AtMs >= digest.AtMs) return;
  OwnDigests.push_back(digest);
  if (OwnDigests.size() > DigestsKept) OwnDigests.erase(OwnDigests.begin());
}

std::optional<SeatDigest> DigestCheck::Compare() {
  std::optional<SeatDigest> differs;
  std::erase_if(TheirDigests, [&](const SeatDigest& theirs) {
    for (const GameDigest& own : OwnDigests) {
      if (own.AtMs != theirs.Digest.AtMs) continue;
      if (own.Value != theirs.Digest.Value && !differs) {
        differs = theirs;
        Differing = own;
      }
      return true;
    }
    // Not final here yet, or long gone: kept a while, then dropped.
    return OwnDigests.size() == DigestsKept && theirs.Digest.AtMs < OwnDigests.front().AtMs;
  });
  return differs;
}

const GameDigest* DigestCheck::ToSend(std::int64_t finalMs) const {
  if (Differing) return &*Differing;
  // Newest first: with SentMs 100, moments 200, 300 and 400 and finalMs 350, this picks 300; after
  // Sent, 200 is never sent.
  for (auto it = OwnDigests.rbegin(); it != OwnDigests.rend(); ++it) {
    if (it->AtMs <= finalMs && it->AtMs > SentMs) return &*it;
  }
  return nullptr;
}
