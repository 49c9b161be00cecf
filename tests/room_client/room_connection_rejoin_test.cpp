// The native member when its network breaks: the connection is made again, a seat rejoining
// with its token and a watcher watching again, the game told at the loss and at the welcome and
// the link no longer reliable; with the server out of reach it is given up after RejoinWithin.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "room_client/room_connection.h"
#include "room_client/room_link.h"
#include "server/expected_notices.h"
#include "server/server_fixture.h"
#include "server/tcp_forwarder.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::unique_ptr<RoomConnection> Open(std::uint16_t port, const RoomRequest& request) {
  std::string problem;
  auto connection =
      RoomConnection::Open({"127.0.0.1", std::to_string(port), ""}, request, 10s, problem);
  EXPECT_TRUE(connection) << problem;
  return connection;
}

std::string Described(const RoomEvent& event) {
  switch (event.What) {
    case RoomEvent::Kind::Binary:
      return "binary " + event.Bytes;
    case RoomEvent::Kind::Notice: {
      // A seat's lock is drawn at random: the notice as the design writes it has none.
      RoomNotice notice = event.Notice;
      notice.Locks.clear();
      return PrintRoomNotice(notice);
    }
    case RoomEvent::Kind::Interrupted:
      return "interrupted";
    case RoomEvent::Kind::Closed:
      return "closed";
  }
  return "";
}

std::string Described(const Arrival& arrival) {
  switch (arrival.What) {
    case Arrival::Kind::Message:
      return "message from " + std::to_string(arrival.Seat) + ": " +
             std::string(arrival.Bytes.begin(), arrival.Bytes.end());
    case Arrival::Kind::SeatArrived:
      return "arrived " + std::to_string(arrival.Seat);
    case Arrival::Kind::SeatLeft:
      return "left " + std::to_string(arrival.Seat);
    case Arrival::Kind::RoomLost:
      return "lost";
    case Arrival::Kind::Interrupted:
      return "interrupted";
    case Arrival::Kind::Restored:
      return "restored";
    case Arrival::Kind::Readmitted:
      return "readmitted";
  }
  return "";
}

// The next `count` events, each waited for a bounded time.
std::vector<std::string> NextEvents(RoomConnection& connection, std::size_t count) {
  std::vector<std::string> seen;
  while (seen.size() < count) {
    auto event = connection.Wait(AnswerWait);
    if (!event) break;
    seen.push_back(Described(*event));
  }
  return seen;
}

// The next `count` arrivals, waited for a bounded time.
std::vector<std::string> NextArrivals(RoomLink& link, std::size_t count) {
  std::vector<std::string> seen;
  const auto until = Clock::now() + AnswerWait;
  while (seen.size() < count && Clock::now() < until) {
    link.WaitAtMost(100ms);
    for (const Arrival& arrival : link.Receive()) seen.push_back(Described(arrival));
  }
  return seen;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

TEST(RoomConnectionRejoin, ABrokenConnectionIsMadeAgainAndTheGameToldOfTheLossAndTheMend) {
  struct Case {
    const char* Name;
    RoomOp Op;
    std::vector<std::string> Back;       // what the member has from the loss on
    std::vector<std::string> HostHears;  // what the host has from the loss on
  };
  const std::vector<Case> cases{
      {"a guest rejoins its seat",
       RoomOp::Join,
       {"interrupted", "restored", "message from 1: Kone", "message from 2: Kmine"},
       {"binary " + Stamped('K', 2, "back")}},
      {"a watcher watches again",
       RoomOp::Watch,
       {"interrupted", "restored", "message from 1: Kone"},
       {PrintRoomNotice(Left(0)), PrintRoomNotice(Arrived(0))}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Name);
    auto server = ServerHolding("600000");
    ASSERT_NE(server->Port(), 0);
    auto host = Open(server->Port(), {RoomOp::Host, {}});
    ASSERT_TRUE(host);
    TcpForwarder network(server->Port());
    auto opened = Open(network.Port(), {each.Op, host->Welcome().Room});
    ASSERT_TRUE(opened);
    RoomLink member(std::move(opened));
    const bool seated = each.Op == RoomOp::Join;
    EXPECT_EQ(NextEvents(*host, 1), std::vector{PrintRoomNotice(Arrived(seated ? 2 : 0))});

    host->Send("Kone");
    EXPECT_EQ(NextArrivals(member, 1), std::vector<std::string>{"message from 1: Kone"});
    if (seated) {
      member.Send(Bytes("Kmine"));
      EXPECT_EQ(NextEvents(*host, 1), std::vector{"binary " + Stamped('K', 2, "mine")});
    }
    EXPECT_TRUE(member.Reliable());

    network.Cut(true);
    EXPECT_EQ(NextArrivals(member, each.Back.size()), each.Back);
    EXPECT_FALSE(member.Reliable()) << "what was sent while away is lost";
    host->Send("Tafter");
    EXPECT_EQ(NextArrivals(member, 1), std::vector<std::string>{"message from 1: Tafter"});
    if (seated) member.Send(Bytes("Kback"));
    EXPECT_EQ(NextEvents(*host, each.HostHears.size()), each.HostHears);
  }
}

TEST(RoomConnectionRejoin, AServerOutOfReachIsGivenUpAfterTheRejoinBound) {
  // The host keeps talking so as not to be dropped silent; the guest's seat is kept a second.
  auto server = ServerHolding("1000");
  ASSERT_NE(server->Port(), 0);
  auto host = Open(server->Port(), {RoomOp::Host, {}});
  ASSERT_TRUE(host);
  TcpForwarder network(server->Port());
  auto guest = Open(network.Port(), {RoomOp::Join, host->Welcome().Room});
  ASSERT_TRUE(guest);
  // A bound shorter than the default, which waits for a server process started again.
  constexpr auto bound = 3s;
  guest->TryAgainFor(bound);
  EXPECT_EQ(NextEvents(*host, 1), std::vector{PrintRoomNotice(Arrived(2))});

  const auto cut = Clock::now();
  network.Cut(false);
  std::vector<std::string> guestHas, hostHears;
  std::optional<Clock::duration> closedAfter;
  const auto until = Clock::now() + bound + 20s;
  while ((!closedAfter || hostHears.empty()) && Clock::now() < until) {
    host->Send("Thost");
    if (auto event = host->Wait(100ms)) hostHears.push_back(Described(*event));
    while (auto event = guest->Poll()) {
      guestHas.push_back(Described(*event));
      if (event->What == RoomEvent::Kind::Closed) closedAfter = Clock::now() - cut;
    }
  }
  EXPECT_EQ(guestHas, (std::vector<std::string>{"interrupted", "closed"}));
  ASSERT_TRUE(closedAfter) << "the guest never gave up";
  EXPECT_GE(*closedAfter, bound) << "it tried for the whole bound";
  EXPECT_LT(*closedAfter, bound + 10s) << "it gave up once the bound was up";
  EXPECT_TRUE(guest->Broke());
  EXPECT_EQ(hostHears, std::vector{PrintRoomNotice(Left(2))});
  guest->Send("Kafter");  // dropped, never blocks
}
