// The native member's connection: addresses as players give them, and a room hosted, joined
// and watched through it over a real server.
#include "room_client/room_connection.h"

#include <gtest/gtest.h>

#include "server/expected_notices.h"
#include "server/server_fixture.h"

namespace {

using Connection = ServerTest;
using namespace std::chrono_literals;

// Runs real connections against the fixture's server on loopback, after a table of address parsing
// that needs no server. The other tests read a member's events through NextOfKind, which drops
// events of another kind and returns empty once a single wait of AnswerWait brings nothing, so
// callers assert the result before using it. That bound holds for each event, not for the whole
// search. Dropped events are gone for good, so a test has to ask for things in the order they
// arrive.
std::optional<RoomEvent> NextOfKind(RoomConnection& connection, RoomEvent::Kind kind) {
  for (;;) {
    auto event = connection.Wait(AnswerWait);
    if (!event || event->What == kind) return event;
  }
}

}  // namespace

TEST(RoomAddress, ReadsHttpWsAndTheirTlsAddressesWithAnOptionalRoom) {
  struct Case {
    std::string Url;
    std::optional<RoomAddress> Expected;
  };
  const std::vector<Case> cases{
      {"ws://127.0.0.1:8000/", RoomAddress{"127.0.0.1", "8000", ""}},
      {"http://127.0.0.1:8000", RoomAddress{"127.0.0.1", "8000", ""}},
      {"http://example.test/?room=ABCDEF", RoomAddress{"example.test", "80", "ABCDEF"}},
      {"HTTP://host:9/game/?x=1&room=abcdef", RoomAddress{"host", "9", "ABCDEF"}},
      {"ws://[::1]:8000/rooms", RoomAddress{"::1", "8000", ""}},
      {"http://h:1/?room=ABCDEF&key=0123456789abcdef0123456789abcdef",
       RoomAddress{"h", "1", "ABCDEF", "0123456789abcdef0123456789abcdef"}},
      {"http://h:1/?key=0123456789abcdef0123456789abcdef&room=abcdef&watch",
       RoomAddress{"h", "1", "ABCDEF", "0123456789abcdef0123456789abcdef"}},
      {"http://h:1/?room=ABCDEF&key=0123456789ABCDEF0123456789ABCDEF", std::nullopt},
      {"http://h:1/?room=ABCDEF&key=0123456789abcdef", std::nullopt},
      {"http://h:1/?key=0123456789abcdef0123456789abcdef", std::nullopt},
      {"https://host/", RoomAddress{"host", "443", "", "", true}},
      {"WSS://host:8443/?room=abcdef", RoomAddress{"host", "8443", "ABCDEF", "", true}},
      {"ftp://host/", std::nullopt},
      {"host:8000", std::nullopt},
      {"http:///", std::nullopt},
      {"http://host/?room=ABC", std::nullopt},
      {"http://host/?room=ABCDE0", std::nullopt},
      {"not an address", std::nullopt},
  };
  for (const Case& each : cases) {
    std::string problem;
    EXPECT_EQ(ParseRoomAddress(each.Url, problem), each.Expected) << each.Url;
    // The problem is filled exactly when the address is refused; a fresh string for each row keeps
    // one refusal's text out of the next check.
    EXPECT_EQ(problem.empty(), each.Expected.has_value()) << each.Url << ": " << problem;
  }
}

TEST_F(Connection, HostsJoinsWatchesAndRelays) {
  std::string problem;
  std::string url = "http://127.0.0.1:" + std::to_string(Port()) + "/";
  auto host =
      RoomConnection::Open(*ParseRoomAddress(url, problem), {RoomOp::Host, {}}, 10s, problem);
  ASSERT_TRUE(host) << problem;
  EXPECT_EQ(host->Welcome().Seat, 1);
  const std::string room = host->Welcome().Room;

  auto invite =
      ParseRoomAddress("ws://127.0.0.1:" + std::to_string(Port()) + "/?room=" + room, problem);
  ASSERT_TRUE(invite) << problem;
  auto guest = RoomConnection::Open(*invite, {RoomOp::Join, invite->Room}, 10s, problem);
  ASSERT_TRUE(guest) << problem;
  // The seats listed include the guest's own, hence {1, 2} and not {1}.
  EXPECT_EQ(Untokened(guest->Welcome()), Welcome(room, 2, {1, 2}));
  auto arrived = NextOfKind(*host, RoomEvent::Kind::Notice);
  ASSERT_TRUE(arrived);
  EXPECT_EQ(Unlocked(arrived->Notice), Arrived(2));

  // Both messages reach the guest live, but only the one of type K is logged, which the watcher
  // below depends on.
  host->Send("Kfirst");
  host->Send("Tnot kept");
  auto relayed = NextOfKind(*guest, RoomEvent::Kind::Binary);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->Bytes, Stamped('K', 1, "first"));
  relayed = NextOfKind(*guest, RoomEvent::Kind::Binary);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(relayed->Bytes, Stamped('T', 1, "not kept"));

  // A watcher gets the key log first, then what comes live.
  auto watcher = RoomConnection::Open(*invite, {RoomOp::Watch, room}, 10s, problem);
  ASSERT_TRUE(watcher) << problem;
  EXPECT_EQ(watcher->Welcome().Seat, 0);
  auto logged = NextOfKind(*watcher, RoomEvent::Kind::Binary);
  ASSERT_TRUE(logged);
  EXPECT_EQ(logged->Bytes, Stamped('K', 1, "first"));
  // Sent only after the watcher has read the log: had the T message been kept, it would come up
  // here before this one.
  guest->Send("Klive");
  auto live = NextOfKind(*watcher, RoomEvent::Kind::Binary);
  ASSERT_TRUE(live);
  EXPECT_EQ(live->Bytes, Stamped('K', 2, "live"));

  // Closing is prompt, and the others hear of it.
  guest->Close();
  auto left = NextOfKind(*host, RoomEvent::Kind::Notice);
  // The watcher's arrival was told to the host as well and is still queued ahead of the guest's
  // leaving, so arrivals are passed over.
  while (left && left->Notice.Op == NoticeOp::Arrived) {
    left = NextOfKind(*host, RoomEvent::Kind::Notice);
  }
  ASSERT_TRUE(left);
  EXPECT_EQ(left->Notice, Left(2));
  // What had arrived stays to be read, the close last.
  std::optional<RoomEvent> last;
  while (auto event = guest->Poll()) last = event;
  ASSERT_TRUE(last);
  EXPECT_EQ(last->What, RoomEvent::Kind::Closed);
}

TEST_F(Connection, SaysWhyWhenRefusedOrOutOfReach) {
  std::string problem;
  RoomAddress address{"127.0.0.1", std::to_string(Port()), ""};
  // ABCDEF has the form of a room's code, so it is the server that turns it down and its reason is
  // what comes back.
  EXPECT_FALSE(RoomConnection::Open(address, {RoomOp::Join, "ABCDEF"}, 10s, problem));
  EXPECT_EQ(problem, "the server refused: no such room");

  // A server gone away: the port refuses the connection, and Open says at once that no server
  // runs there.
  server_->Stop();
  // Still holds the refusal from above.
  problem.clear();
  EXPECT_FALSE(RoomConnection::Open(address, {RoomOp::Host, {}}, 10s, problem));
  EXPECT_EQ(problem, "no server runs at 127.0.0.1:" + std::to_string(Port())) << problem;
  server_.reset();
}

TEST_F(Connection, ALostServerEndsTheStreamWithAClosedEvent) {
  std::string problem;
  auto host = RoomConnection::Open({"127.0.0.1", std::to_string(Port()), ""}, {RoomOp::Host, {}},
                                   10s, problem);
  ASSERT_TRUE(host) << problem;
  // Not the default bound, which waits long for the server to come back.
  host->TryAgainFor(1s);
  server_->Stop();
  server_.reset();
  // The loss is first told as an interruption, which NextOfKind passes over while the connection
  // is still being tried again.
  auto closed = NextOfKind(*host, RoomEvent::Kind::Closed);
  ASSERT_TRUE(closed);
  host->Send("Kafter");  // dropped, never blocks
}
