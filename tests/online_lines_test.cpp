// Every fact of online play has its line beside the screen, as docs/online.md quotes them.
#include "backends/shared/online_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pairs each event with the exact text expected for it and compares that with what OnlineLine
// returns. The numbers after the kind are filled in by position and show up only where the wording
// has a place for them: {SeatNotPlaying, 3, 0, 2} must give "Hrac 3" and "jen 2", while the 1 in
// HostLeft appears nowhere in its line.
TEST(OnlineLines, EachEventHasTheLineThePlayerReads) {
  using Kind = OnlineEvent::Kind;
  const std::vector<std::pair<OnlineEvent, std::string>> lines = {
      {{Kind::Holding}, "Cekam na ostatni hrace ..."},
      {{Kind::SeatLeft, 3}, "Hrac 3 odpojen."},
      {{Kind::HostLeaving, 1}, "Hostitel odesel: hra dobehne bez nej."},
      {{Kind::HostLeft, 1}, "Hostitel odesel: hra skoncila."},
      {{Kind::RoomLost}, "Spojeni se serverem ztraceno: hra skoncila."},
      {{Kind::Interrupted}, "Spojeni se serverem preruseno: pripojuji znovu ..."},
      {{Kind::Restored}, "Spojeni se serverem obnoveno."},
      {{Kind::Desync},
       "Hra se na tomto pocitaci rozesla s ostatnimi: zaznam zustava, zalozte novou mistnost."},
      {{Kind::PlaysAs, 2, 2}, "Hrajes jako hrac 2, barva: zelena."},
      {{Kind::SeatNotPlaying, 3, 0, 2}, "Hrac 3 v teto hre nehraje: hraji jen 2."},
      {{Kind::HostChooses, 2}, "Tady voli hostitel: hra pokracuje jeho klavesou."},
  };
  // A mismatch does not end the loop, so one run reports every wrong line.
  for (const auto& [event, line] : lines) EXPECT_EQ(OnlineLine(event), line);
}

}  // namespace
