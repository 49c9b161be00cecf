// A member whose connection breaks keeps its seat for a while and takes it again with its token;
// one that leaves, a watcher, or one that does not come back in time is gone at once or then.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "expected_notices.h"
#include "rooms/room_code.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Long enough that nothing in a test is dropped for its silence: a seat kept is kept throughout.
constexpr const char* LongHoldMs = "600000";

// A new member whose request is answered.
struct Joined {
  std::unique_ptr<TestClient> Client;
  std::optional<RoomNotice> Answer;
};

Joined Ask(std::uint16_t port, const RoomRequest& request) {
  Joined joined{std::make_unique<TestClient>(port), {}};
  EXPECT_TRUE(joined.Client->Connected());
  joined.Answer = joined.Client->Ask(request);
  return joined;
}

std::optional<std::string> NextBinary(TestClient& client) {
  auto message = client.Read();
  if (!message || message->Text) return std::nullopt;
  return message->Bytes;
}

// The next notice `member` hears, while it keeps talking (it would be dropped silent too); at
// most 20 s.
std::optional<RoomNotice> NextNoticeTalking(TestClient& member) {
  const auto until = Clock::now() + 20s;
  while (Clock::now() < until) {
    EXPECT_TRUE(member.SendBinary("Thost"));
    auto message = member.Read(100ms);
    if (message && message->Text) return ParseRoomNotice(message->Bytes);
  }
  return std::nullopt;
}

// A room of a host, a guest and a watcher, each having heard the others arrive.
struct ThreeMembers {
  explicit ThreeMembers(std::uint16_t port) {
    Host = Ask(port, {RoomOp::Host, {}});
    Room = Host.Answer ? Host.Answer->Room : "";
    Guest = Ask(port, {RoomOp::Join, Room});
    Watcher = Ask(port, {RoomOp::Watch, Room});
    EXPECT_EQ(Host.Client->ReadNotice(), Arrived(2));
    EXPECT_EQ(Host.Client->ReadNotice(), Arrived(0));
    EXPECT_EQ(Guest.Client->ReadNotice(), Arrived(0));
  }
  Joined& Seat(int seat) { return seat == HostSeat ? Host : Guest; }
  std::string Token(int seat) { return Seat(seat).Answer ? Seat(seat).Answer->Token : ""; }

  std::string Room;
  Joined Host, Guest, Watcher;
};

}  // namespace

TEST(RoomRejoin, ASeatTakenAgainWithItsTokenHasTheLogAgainAndTheOthersHearNothing) {
  struct Case {
    const char* Name;
    int Seat;
    bool Broken;  // its old connection broke; else it is still open and taken over
  };
  const std::vector<Case> cases{
      {"a guest whose connection broke", 2, true},
      {"a host whose connection broke", 1, true},
      {"a guest whose old connection still looks open", 2, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Name);
    auto server = ServerHolding(LongHoldMs);
    ASSERT_NE(server->Port(), 0);
    ThreeMembers room(server->Port());
    const int other = each.Seat == HostSeat ? 2 : HostSeat;

    // One key message from each seat, the second sent once the first has come round, so the
    // log's order is known; a message of another kind is relayed but not kept.
    ASSERT_TRUE(room.Host.Client->SendBinary("Kfrom host"));
    ASSERT_TRUE(room.Host.Client->SendBinary("Tnot kept"));
    EXPECT_EQ(NextBinary(*room.Guest.Client), Stamped('K', 1, "from host"));
    EXPECT_EQ(NextBinary(*room.Guest.Client), Stamped('T', 1, "not kept"));
    ASSERT_TRUE(room.Guest.Client->SendBinary("Kfrom guest"));
    EXPECT_EQ(NextBinary(*room.Host.Client), Stamped('K', 2, "from guest"));
    const std::vector<std::string> log{Stamped('K', 1, "from host"), Stamped('K', 2, "from guest")};

    std::unique_ptr<TestClient> old = std::move(room.Seat(each.Seat).Client);
    if (each.Broken) old.reset();
    Joined back = Ask(server->Port(), {RoomOp::Rejoin, room.Room, room.Token(each.Seat)});
    EXPECT_EQ(Untokened(back.Answer), Welcome(room.Room, each.Seat, {1, 2}, 2));
    for (const std::string& logged : log) EXPECT_EQ(NextBinary(*back.Client), logged);
    if (old) {
      EXPECT_TRUE(old->WaitClosed()) << "the old connection is let go";
    }

    // Nothing came to the others between: the next each hears is the message sent now.
    TestClient& stayed = *room.Seat(other).Client;
    ASSERT_TRUE(stayed.SendBinary("Tstill here"));
    EXPECT_EQ(NextBinary(*back.Client), Stamped('T', other, "still here"));
    ASSERT_TRUE(back.Client->SendBinary("Kback"));
    EXPECT_EQ(NextBinary(stayed), Stamped('K', each.Seat, "back"));
    EXPECT_EQ(NextBinary(*room.Watcher.Client), Stamped('K', 1, "from host"));
    EXPECT_EQ(NextBinary(*room.Watcher.Client), Stamped('T', 1, "not kept"));
    EXPECT_EQ(NextBinary(*room.Watcher.Client), Stamped('K', 2, "from guest"));
    EXPECT_EQ(NextBinary(*room.Watcher.Client), Stamped('T', other, "still here"));
    EXPECT_EQ(NextBinary(*room.Watcher.Client), Stamped('K', each.Seat, "back"));

    // Seats kept for members still away are let go with the server.
    const int status = server->Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
  }
}

TEST(RoomRejoin, AWrongTokenOrRoomIsNoSuchSeatAndCountsAsAGuess) {
  auto server = ServerHolding(LongHoldMs);
  const std::uint16_t port = server->Port();
  ASSERT_NE(port, 0);
  ThreeMembers room(port);
  Joined elsewhere = Ask(port, {RoomOp::Host, {}});  // hosting is no guess
  ASSERT_TRUE(elsewhere.Answer);
  std::string unknown = room.Room;
  unknown[0] = unknown[0] == RoomCodeAlphabet[0] ? RoomCodeAlphabet[1] : RoomCodeAlphabet[0];
  std::string wrongToken = room.Token(2);
  wrongToken[0] = wrongToken[0] == '0' ? '1' : '0';

  const std::vector<RoomRequest> wrong{
      {RoomOp::Rejoin, room.Room, wrongToken},
      {RoomOp::Rejoin, unknown, room.Token(2)},
      {RoomOp::Rejoin, elsewhere.Answer->Room, room.Token(2)},
      {RoomOp::Rejoin, room.Room, elsewhere.Answer->Token},
  };
  // As many as an address may fail at once.
  constexpr int Allowed = limits::GuessBurst;
  for (int i = 0; i < Allowed; ++i) {
    Joined guess = Ask(port, wrong[i % wrong.size()]);
    EXPECT_EQ(guess.Answer, Refused("no such seat")) << PrintRoomRequest(wrong[i % wrong.size()]);
    EXPECT_TRUE(guess.Client->WaitClosed());
  }
  Joined right = Ask(port, {RoomOp::Rejoin, room.Room, room.Token(2)});
  EXPECT_EQ(right.Answer, Refused("too many attempts"));

  // The room heard nothing of it, and its guest still sits there.
  ASSERT_TRUE(room.Host.Client->SendBinary("Kon"));
  EXPECT_EQ(NextBinary(*room.Guest.Client), Stamped('K', 1, "on"));
  ASSERT_TRUE(room.Guest.Client->SendBinary("Kon"));
  EXPECT_EQ(NextBinary(*room.Host.Client), Stamped('K', 2, "on"));
}

TEST(RoomRejoin, HowAConnectionEndsDecidesWhenTheOthersHearOfIt) {
  struct Case {
    const char* Name;
    std::string HoldMs;
    int Seat;     // the member that goes
    bool Closes;  // with a close frame; else its connection breaks
    std::chrono::milliseconds NotBefore;
  };
  const std::vector<Case> cases{
      {"a seat whose connection broke is kept for the silence", "1000", 2, false, 1000ms},
      {"a seat closed by its member is given up at once", LongHoldMs, 2, true, 0ms},
      {"a watcher whose connection broke is not kept", LongHoldMs, WatcherSeat, false, 0ms},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Name);
    auto server = ServerHolding(each.HoldMs);
    ASSERT_NE(server->Port(), 0);
    ThreeMembers room(server->Port());
    Joined& going = each.Seat == WatcherSeat ? room.Watcher : room.Guest;

    // Its last message is seen through before it goes: a seat is kept from it on.
    const auto before = Clock::now();
    if (each.Seat != WatcherSeat) {
      ASSERT_TRUE(going.Client->SendBinary("Tbye"));
      EXPECT_EQ(NextBinary(*room.Host.Client), Stamped('T', each.Seat, "bye"));
    }
    if (each.Closes) {
      ASSERT_TRUE(going.Client->Close());
    } else {
      going.Client.reset();
    }
    const std::optional<RoomNotice> left = NextNoticeTalking(*room.Host.Client);
    ASSERT_TRUE(left) << "never heard of";
    EXPECT_EQ(*left, Left(each.Seat));
    EXPECT_GE(Clock::now() - before, each.NotBefore);
    if (each.Seat != WatcherSeat) {
      Joined late = Ask(server->Port(), {RoomOp::Rejoin, room.Room, room.Token(each.Seat)});
      EXPECT_EQ(late.Answer, Refused("no such seat")) << "a seat given up is not kept";
    }
  }
}

// A link cut for seconds (the member's connection still looks open) or a connection that broke:
// once the silence limit is up the others are told the seat left, after all it had sent, but its
// seat is kept; taken back with its token, its welcome says it is back and the others hear that
// it arrived, before anything it sends. Past the keeping limit it is given up.
TEST(RoomRejoin, ASeatToldGoneIsKeptForItsMemberToComeBack) {
  for (const bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "its connection broke" : "its link went quiet");
    ServerProcess server(ORVAN_SERVER_EXE,
                         {"--site", std::filesystem::temp_directory_path().string(),
                          "--drop-silent-after", "1000", "--keep-seat-for", LongHoldMs});
    ASSERT_NE(server.Port(), 0);
    ThreeMembers room(server.Port());
    const auto before = Clock::now();
    ASSERT_TRUE(room.Guest.Client->SendBinary("Klast"));
    EXPECT_EQ(NextBinary(*room.Host.Client), Stamped('K', 2, "last"));
    if (broken) room.Guest.Client.reset();

    ASSERT_EQ(NextNoticeTalking(*room.Host.Client), Left(2));
    EXPECT_GE(Clock::now() - before, 1000ms);
    if (!broken) {
      EXPECT_TRUE(room.Guest.Client->WaitClosed()) << "the quiet connection is let go";
    }

    Joined back = Ask(server.Port(), {RoomOp::Rejoin, room.Room, room.Token(2)});
    RoomNotice welcome = Welcome(room.Room, 2, {1, 2}, 1);
    welcome.Back = true;
    EXPECT_EQ(Untokened(back.Answer), welcome);
    EXPECT_EQ(NextBinary(*back.Client), Stamped('K', 2, "last"));
    ASSERT_TRUE(back.Client->SendBinary("Kagain"));
    // Binary messages the host sent before are still coming: the notice is the first text.
    std::optional<RoomNotice> arrived;
    while (!arrived) {
      auto message = room.Host.Client->Read(5s);
      ASSERT_TRUE(message) << "never heard it arrive";
      if (message->Text) arrived = ParseRoomNotice(message->Bytes);
    }
    EXPECT_EQ(arrived, Arrived(2));
    EXPECT_EQ(NextBinary(*room.Host.Client), Stamped('K', 2, "again"));
  }
}

// With every seat away (their connections broke, the seats kept for a rejoin), nobody is left to
// play with: a join or a watch is refused at once, not let into a game that is over; a seat back
// with its token opens the room to newcomers again. A room left to its watchers alike.
TEST(RoomRejoin, ARoomWithNoSeatedMemberConnectedTakesNoNewcomers) {
  auto server = ServerHolding(LongHoldMs);
  const std::uint16_t port = server->Port();
  ASSERT_NE(port, 0);
  ThreeMembers room(port);
  const std::string hostToken = room.Token(HostSeat);
  room.Host.Client.reset();
  room.Guest.Client.reset();

  // The server learns of the breaks in its own time: a watch is let in until it has.
  const auto refused = [&] {
    Joined probe = Ask(port, {RoomOp::Watch, room.Room});
    return probe.Answer == Refused("room over");
  };
  const auto until = Clock::now() + 10s;
  while (!refused() && Clock::now() < until) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(Ask(port, {RoomOp::Join, room.Room}).Answer, Refused("room over"));
  EXPECT_EQ(Ask(port, {RoomOp::Watch, room.Room}).Answer, Refused("room over"));

  Joined back = Ask(port, {RoomOp::Rejoin, room.Room, hostToken});
  EXPECT_EQ(Untokened(back.Answer), Welcome(room.Room, HostSeat, {1, 2}));
  EXPECT_EQ(Untokened(Ask(port, {RoomOp::Join, room.Room}).Answer),
            Welcome(room.Room, 3, {1, 2, 3}));

  // Every seat left for good: the watcher alone keeps the room, and it takes no one.
  auto alone = ServerHolding(LongHoldMs);
  ThreeMembers left(alone->Port());
  left.Host.Client->Close();
  left.Guest.Client->Close();
  EXPECT_EQ(left.Watcher.Client->ReadNotice(), Left(1));
  EXPECT_EQ(left.Watcher.Client->ReadNotice(), Left(2));
  EXPECT_EQ(Ask(alone->Port(), {RoomOp::Join, left.Room}).Answer, Refused("room over"));
}
