// What a member reads of the server's messages, page and native alike: the stamped messages as
// the sender wrote them, a seat arriving or leaving, the server gone; and the line naming the
// member's place, as the window's title and the page's line show it.
#include "backends/shared/room_arrivals.h"

#include <gtest/gtest.h>

#include "backends/shared/room_place.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

// The seat is the second byte of a stamped message. Taking it out joins the kind byte to the
// payload, so the four bytes T, 3, 0, 0xff become seat 3 with the three bytes T, 0, 0xff. Fewer
// than two bytes hold no seat and give no arrival.
TEST(RoomArrivals, StampedMessagesLoseTheServersSeatAndKeepTheRest) {
  struct Case {
    std::string Stamped;
    std::optional<Arrival> Expected;
  };
  // The explicit lengths matter where a payload holds a zero byte: built from the bare literal,
  // the T row would end after its seat.
  const std::vector<Case> cases{
      {"", std::nullopt},
      {"K", std::nullopt},
      {std::string("K\x02", 2), Arrival{Arrival::Kind::Message, 2, Bytes{'K'}}},
      {std::string("T\x03\x00\xff", 4), Arrival{Arrival::Kind::Message, 3, Bytes{'T', 0, 0xff}}},
      {std::string("K\x01xyz", 5), Arrival{Arrival::Kind::Message, 1, Bytes{'K', 'x', 'y', 'z'}}},
  };
  for (const Case& each : cases) {
    const auto arrival = StampedArrival(each.Stamped);
    // Stops the test on a mismatch, so past the next check both optionals hold a value and can be
    // dereferenced.
    ASSERT_EQ(arrival.has_value(), each.Expected.has_value()) << each.Stamped.size();
    if (!arrival) continue;
    EXPECT_EQ(arrival->What, each.Expected->What);
    EXPECT_EQ(arrival->Seat, each.Expected->Seat);
    EXPECT_EQ(arrival->Bytes, each.Expected->Bytes);
  }
}

TEST(RoomArrivals, OnlyArrivingAndLeavingSeatsAreArrivalsAndTheServerGoneTakesEverySeat) {
  struct Case {
    RoomNotice Notice;
    std::optional<Arrival::Kind> Expected;
  };
  // Seat 0 counts as an arriving seat like 3 does, while a welcome gives none even though it names
  // seat 2 and a list of seats.
  const std::vector<Case> cases{
      {{NoticeOp::Arrived, "", 3, {}, ""}, Arrival::Kind::SeatArrived},
      {{NoticeOp::Arrived, "", 0, {}, ""}, Arrival::Kind::SeatArrived},
      {{NoticeOp::Left, "", 2, {}, ""}, Arrival::Kind::SeatLeft},
      {{NoticeOp::Welcome, "ABCDEF", 2, {1, 2}, ""}, std::nullopt},
      {{NoticeOp::Refused, "", 0, {}, "room full"}, std::nullopt},
      {{NoticeOp::LogFull, "", 0, {}, ""}, std::nullopt},
  };
  for (const Case& each : cases) {
    const auto arrival = NoticeArrival(each.Notice);
    ASSERT_EQ(arrival.has_value(), each.Expected.has_value());
    if (!arrival) continue;
    EXPECT_EQ(arrival->What, *each.Expected);
    EXPECT_EQ(arrival->Seat, each.Notice.Seat);
  }
  // Losing the server is told as a single RoomLost, not as one SeatLeft for each seat.
  const std::vector<Arrival> gone = ClosedArrivals();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].What, Arrival::Kind::RoomLost);
}

TEST(RoomPlaceLine, NamesTheHostsInviteAGuestsSeatOrAWatcher) {
  const std::string invite = "http://127.0.0.1:8000/?room=K7QXMA";
  struct Case {
    int Seat;
    std::string Expected;
  };
  const std::vector<Case> cases{
      {1, "pozvanka http://127.0.0.1:8000/?room=K7QXMA"},
      {2, "hrac 2, mistnost K7QXMA"},
      {3, "hrac 3, mistnost K7QXMA"},
      {0, "divak, mistnost K7QXMA"},
  };
  for (const Case& each : cases) {
    // The host's row lists seat 1 twice and the watcher's lists 0; the expected lines differ only
    // by the member's own seat.
    const RoomNotice welcome{NoticeOp::Welcome, "K7QXMA", each.Seat, {1, each.Seat}, ""};
    EXPECT_EQ(RoomPlaceLine(welcome, invite), each.Expected);
  }
}
