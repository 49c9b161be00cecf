// Comparing digests with the others', without any program running: equal ones pass, the first
// that differs is found and this machine's of that moment goes next, theirs of moments not final
// here wait for this machine's, and the digest a message carries is the newest all confirmed.
#include "online/digest_check.h"

#include <gtest/gtest.h>

namespace {

TEST(DigestCheck, TheFirstDigestThatDiffersIsFoundAndTheirsWaitForOwn) {
  DigestCheck check;
  check.Own({100, 0xA});
  check.Theirs(2, {100, 0xA});
  check.Theirs(3, {200, 0xC});  // not final here yet
  EXPECT_FALSE(check.Compare());
  check.Own({200, 0xB});
  const auto differs = check.Compare();
  ASSERT_TRUE(differs);
  EXPECT_EQ(differs->Seat, 3);
  EXPECT_EQ(differs->Digest.AtMs, 200);
  ASSERT_NE(check.ToSend(0), nullptr);
  EXPECT_EQ(check.ToSend(0)->Value, 0xBu) << "this machine's of that moment goes, confirmed or not";
  EXPECT_FALSE(check.Compare()) << "compared once";
}

TEST(DigestCheck, AMessageCarriesTheNewestConfirmedDigestNotSentYet) {
  struct Case {
    std::int64_t FinalMs;
    std::int64_t SentMs;    // -1: none sent
    std::int64_t ToSendMs;  // -1: none
  };
  for (const Case& c : {Case{50, -1, -1}, Case{100, -1, 100}, Case{250, -1, 200},
                        Case{250, 200, -1}, Case{5000, 200, 300}}) {
    DigestCheck check;
    for (const std::int64_t ms : {100, 200, 300}) check.Own({ms, 1});
    check.Own({250, 2});  // older than the newest: a point played again
    if (c.SentMs >= 0) check.Sent({c.SentMs, 1});
    const GameDigest* digest = check.ToSend(c.FinalMs);
    EXPECT_EQ(digest == nullptr ? -1 : digest->AtMs, c.ToSendMs)
        << "confirmed through " << c.FinalMs << ", sent " << c.SentMs;
  }
}

}  // namespace
