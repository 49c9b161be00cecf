// Room codes and seat tokens as unguessable text: every character of the alphabet, and every
// pair of neighbours, as likely as any other, judged by a chi-squared test that a fair source
// fails about once in a million runs.
#include "random_text.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/chi_squared.hpp>
#include <cstddef>
#include <string>
#include <vector>

#include "rooms/room_code.h"
#include "rooms/room_messages.h"

namespace {

// Pearson's statistic of `counts` (of cells equally likely), below the quantile a fair source
// stays under but once in a million.
void ExpectEven(const std::vector<std::size_t>& counts, const std::string& what) {
  std::size_t total = 0;
  for (std::size_t count : counts) total += count;
  const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
  double statistic = 0;
  for (std::size_t count : counts) {
    const double off = static_cast<double>(count) - expected;
    statistic += off * off / expected;
  }
  const boost::math::chi_squared fair(static_cast<double>(counts.size() - 1));
  EXPECT_LT(statistic, boost::math::quantile(boost::math::complement(fair, 1e-6))) << what;
}

}  // namespace

TEST(RandomText, EveryCharacterAndEveryPairOfNeighboursIsEquallyLikely) {
  // Two hundred characters: a byte taken modulo the size without dropping any would make the
  // first 56 twice as likely as the rest.
  std::string wide;
  for (int c = 1; c <= 200; ++c) wide += static_cast<char>(c);
  struct Case {
    std::string Alphabet;
    std::size_t Length;
  };
  const std::vector<Case> cases{{std::string(RoomCodeAlphabet), RoomCodeLength},
                                {std::string(SeatTokenDigits), SeatTokenLength},
                                {wide, 50}};
  for (const Case& c : cases) {
    const std::size_t size = c.Alphabet.size();
    // About twenty of each pair: enough for such a skew, or a text of one repeated character,
    // to stand out.
    const std::size_t draws = 20 * size * size / (c.Length - 1) + 1;
    std::vector<std::size_t> singles(size), pairs(size * size);
    for (std::size_t i = 0; i < draws; ++i) {
      const std::string text = RandomText(c.Alphabet, c.Length);
      ASSERT_EQ(text.size(), c.Length);
      std::size_t before = 0;
      for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t index = c.Alphabet.find(text[at]);
        ASSERT_NE(index, std::string::npos) << "a character outside";
        ++singles[index];
        if (at > 0) ++pairs[before * size + index];
        before = index;
      }
    }
    ExpectEven(singles, "characters of " + std::to_string(size));
    ExpectEven(pairs, "pairs of " + std::to_string(size));
  }
}
