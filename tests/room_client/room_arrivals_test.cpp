// What a member reads of the server's messages, page and native alike: the stamped messages as
// the sender wrote them, a seat arriving or leaving, the server gone; and the line naming the
// member's place, as the window's title and the page's line show it.
#include "room_client/room_arrivals.h"

#include <gtest/gtest.h>

#include "room_client/room_place.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

}  // namespace

TEST(RoomArrivals, StampedMessagesLoseTheServersSeatAndKeepTheRest) {
  struct Case {
    std::string Stamped;
    std::optional<Arrival> Expected;
  };
  const std::vector<Case> cases{
      {"", std::nullopt},
      {"K", std::nullopt},
      {std::string("K\x02", 2), Arrival{Arrival::Kind::Message, 2, Bytes{'K'}}},
      {std::string("T\x03\x00\xff", 4), Arrival{Arrival::Kind::Message, 3, Bytes{'T', 0, 0xff}}},
      {std::string("K\x01xyz", 5), Arrival{Arrival::Kind::Message, 1, Bytes{'K', 'x', 'y', 'z'}}},
  };
  for (const Case& each : cases) {
    const auto arrival = StampedArrival(each.Stamped);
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
    const RoomNotice welcome{NoticeOp::Welcome, "K7QXMA", each.Seat, {1, each.Seat}, ""};
    EXPECT_EQ(RoomPlaceLine(welcome, invite), each.Expected);
  }
}

namespace {

using Kind = Arrival::Kind;

// An arrival as the table writes it: what, and for whom.
struct Told {
  Kind What;
  int Seat;
  bool operator==(const Told&) const = default;
};

std::vector<Told> Tell(const std::vector<Arrival>& arrivals) {
  std::vector<Told> told;
  for (const Arrival& each : arrivals) told.push_back({each.What, each.Seat});
  return told;
}

RoomNotice WelcomeOf(int seat, std::vector<int> seats, int log) {
  return {NoticeOp::Welcome,
          "ABCDEF",
          seat,
          std::move(seats),
          {},
          "0123456789abcdef0123456789abcdef",
          log};
}

const std::string KeysFrom1 = std::string("K\x01", 2);
const std::string KeysFrom3 = std::string("K\x03", 2);
const std::string ProgressFrom1 = std::string("P\x01", 2);

}  // namespace

// Seat 2 of a room of 1, 2 and 3 loses the server and comes back: the seats that came or went
// meanwhile are told after the log the welcome announces, never before a message of it.
TEST(RoomArrivals, AWelcomeAfterARejoinTellsWhatChangedOnceItsLogHasCome) {
  struct Step {
    enum { Stamped, Noticed, Lost } What;
    std::string Bytes;
    RoomNotice Notice;
    std::vector<Told> Expected;
  };
  struct Case {
    std::string Name;
    std::vector<Step> Steps;
  };
  const std::vector<Case> cases{
      {"nothing changed, no log",
       {{Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Lost, {}, {}, {}},
        {Step::Noticed, {}, WelcomeOf(2, {1, 2, 3}, 0), {{Kind::Restored, 2}}},
        {Step::Stamped, KeysFrom1, {}, {{Kind::Message, 1}}}}},
      {"seat 3 left meanwhile: told after the log's two messages",
       {{Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {1, 2}, 2), {{Kind::Restored, 2}}},
        {Step::Stamped, KeysFrom3, {}, {{Kind::Message, 3}}},
        {Step::Stamped, KeysFrom1, {}, {{Kind::Message, 1}, {Kind::SeatLeft, 3}}},
        {Step::Stamped, KeysFrom1, {}, {{Kind::Message, 1}}}}},
      {"seats 1 and 3 left, then a guest took seat 3: they leave, it arrives",
       {{Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {2}, 1), {{Kind::Restored, 2}}},
        {Step::Stamped,
         KeysFrom1,
         {},
         {{Kind::Message, 1}, {Kind::SeatLeft, 1}, {Kind::SeatLeft, 3}}},
        {Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {2, 3}, 0), {{Kind::Restored, 2}, {Kind::SeatArrived, 3}}},
        {Step::Noticed, {}, {NoticeOp::Left, {}, 3, {}, {}}, {{Kind::SeatLeft, 3}}}}},
      {"a message the log does not keep ends it",
       {{Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {1, 2}, 5), {{Kind::Restored, 2}}},
        {Step::Stamped, ProgressFrom1, {}, {{Kind::Message, 1}, {Kind::SeatLeft, 3}}}}},
      {"a notice ends it",
       {{Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {1, 2}, 5), {{Kind::Restored, 2}}},
        {Step::Noticed,
         {},
         {NoticeOp::Arrived, {}, 3, {}, {}},
         {{Kind::SeatLeft, 3}, {Kind::SeatArrived, 3}}}}},
      {"a second loss before the log has come: the next welcome is the whole story",
       {{Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {1, 2}, 3), {{Kind::Restored, 2}}},
        {Step::Stamped, KeysFrom3, {}, {{Kind::Message, 3}}},
        {Step::Lost, {}, {}, {{Kind::Interrupted, 2}}},
        {Step::Noticed, {}, WelcomeOf(2, {2}, 1), {{Kind::Restored, 2}}},
        {Step::Stamped,
         KeysFrom3,
         {},
         {{Kind::Message, 3}, {Kind::SeatLeft, 1}, {Kind::SeatLeft, 3}}}}},
  };
  for (const Case& each : cases) {
    RoomArrivals room(WelcomeOf(2, {1, 2, 3}, 0));
    for (std::size_t i = 0; i < each.Steps.size(); ++i) {
      const Step& step = each.Steps[i];
      const std::vector<Arrival> arrivals =
          step.What == Step::Stamped   ? room.FromStamped(step.Bytes)
          : step.What == Step::Noticed ? room.FromNotice(step.Notice)
                                       : room.Interrupted();
      EXPECT_EQ(Tell(arrivals), step.Expected) << each.Name << ", step " << i;
    }
  }
  RoomArrivals watcher(WelcomeOf(0, {1}, 0));
  EXPECT_EQ(Tell(watcher.Lost()), (std::vector<Told>{{Kind::RoomLost, WatcherSeat}}));
}

// Seat 2 sent key messages A, B and C, then its connection broke; the log its rejoin brings
// shows how many reached the server, the first ones, and the rest go again once the log has
// come. What it sent after the welcome went on the new connection, and progress never goes
// again.
TEST(RoomArrivals, OwnKeyMessagesTheRejoinsLogLacksGoAgainOnceItHasCome) {
  const std::string a = std::string("K") + "a", b = std::string("K") + "b",
                    c = std::string("K") + "c", d = std::string("K") + "d";
  const std::string ownA = std::string("K\x02", 2) + "a";
  struct Case {
    std::string Name;
    std::vector<std::string> Log;  // the stamped key messages the welcome announces
    std::vector<std::string> Expected;
  };
  const std::vector<Case> cases{
      {"none reached it", {std::string(KeysFrom1)}, {a, b, c}},
      {"the first reached it", {ownA, std::string(KeysFrom1)}, {b, c}},
      {"all reached it", {ownA, std::string("K\x02", 2) + "b", std::string("K\x02", 2) + "c"}, {}},
  };
  for (const Case& each : cases) {
    RoomArrivals room(WelcomeOf(2, {1, 2}, 0));
    for (const std::string& sent : {a, std::string("T") + "x", b, c}) room.Sent(sent);
    EXPECT_TRUE(room.ToSendAgain().empty()) << each.Name << ": no rejoin yet";
    room.Interrupted();
    room.FromNotice(WelcomeOf(2, {1, 2}, static_cast<int>(each.Log.size())));
    room.Sent(d);  // on the new connection
    for (std::size_t i = 0; i < each.Log.size(); ++i) {
      if (i > 0) {
        EXPECT_TRUE(room.ToSendAgain().empty()) << each.Name << ": the log not all come";
      }
      room.FromStamped(each.Log[i]);
    }
    EXPECT_EQ(room.ToSendAgain(), each.Expected) << each.Name;
    EXPECT_TRUE(room.ToSendAgain().empty()) << each.Name << ": once";
  }
}

// Seat 2 sent A and B, then was away long enough that the others were told it left; the
// server's welcome says it is back. A alone reached the server: B is no one's game, so it never
// goes again, and the game hears it was readmitted once the log has come. A later rejoin of the
// ordinary kind sends again only what followed.
TEST(RoomArrivals, ASeatBackAfterTheOthersHeardItLeaveSendsNothingAgain) {
  const std::string a = std::string("K") + "a", b = std::string("K") + "b",
                    c = std::string("K") + "c";
  const std::string ownA = std::string("K\x02", 2) + "a";
  RoomArrivals room(WelcomeOf(2, {1, 2}, 0));
  room.Sent(a);
  room.Sent(b);
  room.Interrupted();
  RoomNotice back = WelcomeOf(2, {1, 2}, 2);
  back.Back = true;
  EXPECT_EQ(Tell(room.FromNotice(back)), (std::vector<Told>{{Kind::Restored, 2}}));
  EXPECT_TRUE(room.Readmitting());
  EXPECT_EQ(Tell(room.FromStamped(ownA)), (std::vector<Told>{{Kind::Message, 2}}));
  const std::vector<Arrival> logEnd = room.FromStamped(KeysFrom1);
  EXPECT_EQ(Tell(logEnd), (std::vector<Told>{{Kind::Message, 1}, {Kind::Readmitted, 2}}));
  EXPECT_TRUE(room.ToSendAgain().empty());
  EXPECT_TRUE(room.Readmitting()) << "until the game has been handed it";
  room.Handed(logEnd);
  EXPECT_FALSE(room.Readmitting());

  room.Sent(c);
  room.Interrupted();
  room.FromNotice(WelcomeOf(2, {1, 2}, 1));
  room.FromStamped(ownA);
  EXPECT_EQ(room.ToSendAgain(), std::vector<std::string>{c});
}
