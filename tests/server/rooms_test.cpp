// The rooms as a member sees them over a real socket: seats and watchers, the relay with the
// server's seat stamp, the log for late members, and clients that break the rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "expected_notices.h"
#include "rooms/room_code.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

using Rooms = ServerTest;

std::optional<std::string> NextBinary(TestClient& client) {
  auto message = client.Read();
  if (!message || message->Text) return std::nullopt;
  return message->Bytes;
}

}  // namespace

TEST_F(Rooms, SeatsAndWatchersAreGivenInOrderAndEveryoneHearsOfThem) {
  RoomNotice welcome;
  auto host = Host(welcome);
  const std::string room = welcome.Room;
  EXPECT_EQ(Untokened(welcome), Welcome(room, 1, {1}));
  ASSERT_EQ(room.size(), RoomCodeLength);
  EXPECT_EQ(room.find_first_not_of(RoomCodeAlphabet), std::string::npos) << room;

  // A code typed in small letters finds the room too.
  std::string typed = room;
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::optional<RoomNotice> answer;
  auto second = Member({RoomOp::Join, room}, answer);
  EXPECT_EQ(Untokened(answer), Welcome(room, 2, {1, 2}));
  EXPECT_EQ(host->ReadNotice(), Arrived(2));
  auto third = Member(*ParseRoomRequest(R"({"op":"join","room":")" + typed + R"("})"), answer);
  EXPECT_EQ(Untokened(answer), Welcome(room, 3, {1, 2, 3}));
  EXPECT_EQ(host->ReadNotice(), Arrived(3));
  EXPECT_EQ(second->ReadNotice(), Arrived(3));
  auto watcher = Member({RoomOp::Watch, room}, answer);
  EXPECT_EQ(Untokened(answer), Welcome(room, 0, {1, 2, 3}));
  for (TestClient* member : {host.get(), second.get(), third.get()}) {
    EXPECT_EQ(member->ReadNotice(), Arrived(0));
  }

  auto fourth = Member({RoomOp::Join, room}, answer);
  EXPECT_EQ(answer, Refused("room full"));
  EXPECT_TRUE(fourth->WaitClosed());

  // A seat given up is free again; the host's seat is never given to a guest.
  ASSERT_TRUE(second->Close());
  for (TestClient* member : {host.get(), third.get(), watcher.get()}) {
    EXPECT_EQ(member->ReadNotice(), Left(2));
  }
  auto again = Member({RoomOp::Join, room}, answer);
  EXPECT_EQ(Untokened(answer), Welcome(room, 2, {1, 2, 3}));
  for (TestClient* member : {host.get(), third.get(), watcher.get()}) {
    EXPECT_EQ(member->ReadNotice(), Arrived(2));
  }
  ASSERT_TRUE(host->Close());
  for (TestClient* member : {again.get(), third.get(), watcher.get()}) {
    EXPECT_EQ(member->ReadNotice(), Left(1));
  }
  auto late = Member({RoomOp::Join, room}, answer);
  EXPECT_EQ(answer, Refused("room full"));
}

TEST_F(Rooms, ARoomEndsWithItsLastMember) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::optional<RoomNotice> answer;
  auto watcher = Member({RoomOp::Watch, welcome.Room}, answer);
  ASSERT_EQ(Untokened(answer), Welcome(welcome.Room, 0, {1}));
  ASSERT_TRUE(host->Close());
  EXPECT_EQ(watcher->ReadNotice(), Left(1));
  watcher.reset();
  // The room is gone once its last member has left; the guest may need a moment's retry while
  // the server reads the watcher's end, so it asks until the answer changes.
  for (int attempt = 0; attempt < 10; ++attempt) {
    auto guest = Member({RoomOp::Join, welcome.Room}, answer);
    if (answer == Refused("no such room")) break;
    EXPECT_EQ(Untokened(answer), Welcome(welcome.Room, 2, {2}));
  }
  EXPECT_EQ(answer, Refused("no such room"));
}

TEST_F(Rooms, RelayStampsTheSendersSeatWhateverItWrites) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::optional<RoomNotice> answer;
  auto guest = Member({RoomOp::Join, welcome.Room}, answer);
  auto watcher = Member({RoomOp::Watch, welcome.Room}, answer);
  ASSERT_EQ(host->ReadNotice(), Arrived(2));
  ASSERT_EQ(host->ReadNotice(), Arrived(0));
  ASSERT_EQ(guest->ReadNotice(), Arrived(0));

  struct Case {
    TestClient* From;
    int Seat;
    std::string Sent;  // a seat byte of its own after the type: a spoof, relayed as data
    std::vector<TestClient*> To;
  };
  const std::vector<Case> cases{
      {host.get(), 1, std::string("K\x03", 2) + "as three", {guest.get(), watcher.get()}},
      {guest.get(), 2, std::string("K\x01", 2) + "as host", {host.get(), watcher.get()}},
      {host.get(), 1, "T", {guest.get(), watcher.get()}},
      {guest.get(), 2, std::string("X\0\0", 3), {host.get(), watcher.get()}},
      {host.get(), 1, std::string(MaxPeerMessageBytes, 'K'), {guest.get(), watcher.get()}},
  };
  for (const Case& each : cases) {
    ASSERT_TRUE(each.From->SendBinary(each.Sent));
    for (TestClient* to : each.To) {
      EXPECT_EQ(NextBinary(*to), Stamped(each.Sent[0], each.Seat, each.Sent.substr(1)))
          << "sent by seat " << each.Seat;
    }
  }

  // A watcher types nothing into the room: its message reaches no one before its leaving does.
  ASSERT_TRUE(watcher->SendBinary("Kwatcher"));
  watcher.reset();
  EXPECT_EQ(host->ReadNotice(), Left(0));
  EXPECT_EQ(guest->ReadNotice(), Left(0));
}

TEST_F(Rooms, ALateMemberGetsTheKeyLogInOrderThenLiveMessages) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::optional<RoomNotice> answer;
  auto guest = Member({RoomOp::Join, welcome.Room}, answer);
  auto early = Member({RoomOp::Watch, welcome.Room}, answer);
  ASSERT_EQ(host->ReadNotice(), Arrived(2));
  ASSERT_EQ(host->ReadNotice(), Arrived(0));
  ASSERT_EQ(guest->ReadNotice(), Arrived(0));

  // Both players send key messages and others; the early watcher sees them all as the server
  // took them, and the log is that order's key messages.
  constexpr int Count = 60;
  std::vector<std::string> hostSent, guestSent;
  for (int i = 0; i < Count; ++i) {
    std::string body = std::to_string(i);
    hostSent.push_back((i % 3 == 0 ? "T" : "K") + body);
    guestSent.push_back((i % 4 == 0 ? "A" : "K") + body);
    ASSERT_TRUE(host->SendBinary(hostSent.back()));
    ASSERT_TRUE(guest->SendBinary(guestSent.back()));
  }
  std::vector<std::string> seenLive, keysLive;
  for (int i = 0; i < 2 * Count; ++i) {
    auto message = NextBinary(*early);
    ASSERT_TRUE(message);
    seenLive.push_back(*message);
    if ((*message)[0] == static_cast<char>(KeysMessage)) keysLive.push_back(*message);
  }
  // Each player's messages keep their order among the others'.
  for (auto [sent, seat] : {std::pair{&hostSent, 1}, std::pair{&guestSent, 2}}) {
    std::vector<std::string> fromSeat;
    for (const std::string& message : seenLive) {
      if (message[1] == seat) fromSeat.push_back(message);
    }
    ASSERT_EQ(fromSeat.size(), sent->size());
    for (std::size_t i = 0; i < sent->size(); ++i) {
      EXPECT_EQ(fromSeat[i], Stamped((*sent)[i][0], seat, sent->at(i).substr(1)));
    }
  }
  // The guest has read every host message, so the server has logged them all.
  for (int i = 0; i < Count; ++i) ASSERT_TRUE(NextBinary(*guest));
  for (int i = 0; i < Count; ++i) ASSERT_TRUE(NextBinary(*host));

  auto late = Member({RoomOp::Watch, welcome.Room}, answer);
  EXPECT_EQ(Untokened(answer), Welcome(welcome.Room, 0, {1, 2}, static_cast<int>(keysLive.size())));
  for (const std::string& key : keysLive) EXPECT_EQ(NextBinary(*late), key);
  ASSERT_TRUE(host->SendBinary("Tlive"));
  EXPECT_EQ(NextBinary(*late), Stamped('T', 1, "live"));
}

// A seated member that sends nothing for the server's limit is dropped, the others told once all
// it sent has reached them; a member that keeps sending, and a watcher, who sends nothing ever,
// stay. The limit is shortened here to keep the test short; a long one keeps the other tests'
// quiet members.
TEST(RoomSilence, ASilentSeatIsDroppedAndTheOthersStay) {
  ServerProcess server(ORVAN_SERVER_EXE, {"--site", std::filesystem::temp_directory_path().string(),
                                          "--drop-silent-after", "1000"});
  ASSERT_NE(server.Port(), 0);
  TestClient host(server.Port());
  const auto welcome = host.Ask({RoomOp::Host, {}});
  ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
  TestClient guest(server.Port());
  ASSERT_EQ(guest.Ask({RoomOp::Join, welcome->Room})->Seat, 2);
  TestClient watcher(server.Port());
  ASSERT_EQ(watcher.Ask({RoomOp::Watch, welcome->Room})->Seat, WatcherSeat);
  ASSERT_TRUE(guest.SendBinary("Tlast words"));
  // The host sends a message a tenth of a second until the guest's leaving comes, in order
  // after what the guest sent.
  std::vector<std::string> heard;
  std::optional<RoomNotice> left;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!left && std::chrono::steady_clock::now() < until) {
    ASSERT_TRUE(host.SendBinary("Thost"));
    auto message = host.Read(std::chrono::milliseconds(100));
    if (!message) continue;
    if (!message->Text) {
      heard.push_back(message->Bytes);
    } else if (auto notice = ParseRoomNotice(message->Bytes); notice->Op == NoticeOp::Left) {
      left = notice;
    }
  }
  ASSERT_TRUE(left) << "the silent guest was never dropped";
  EXPECT_EQ(left->Seat, 2);
  EXPECT_NE(std::find(heard.begin(), heard.end(), Stamped('T', 2, "last words")), heard.end());
  EXPECT_TRUE(guest.WaitClosed());
  // The watcher, silent throughout, still hears the host.
  ASSERT_TRUE(host.SendBinary("Tstill here"));
  bool stillHears = false;
  while (!stillHears) {
    auto message = watcher.Read();  // all the host sent comes first
    if (!message) break;
    stillHears = !message->Text && message->Bytes == Stamped('T', 1, "still here");
  }
  EXPECT_TRUE(stillHears);
}

TEST_F(Rooms, WatchersAreLimited) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::vector<std::unique_ptr<TestClient>> watchers;
  std::optional<RoomNotice> answer;
  for (int i = 0; i < 16; ++i) {
    watchers.push_back(Member({RoomOp::Watch, welcome.Room}, answer));
    EXPECT_EQ(Untokened(answer), Welcome(welcome.Room, 0, {1}));
  }
  auto extra = Member({RoomOp::Watch, welcome.Room}, answer);
  EXPECT_EQ(answer, Refused("too many watchers"));
  EXPECT_TRUE(extra->WaitClosed());
}

TEST_F(Rooms, HostileClientsAreClosedAndAnotherRoomRelaysOn) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::optional<RoomNotice> answer;
  auto guest = Member({RoomOp::Join, welcome.Room}, answer);
  ASSERT_EQ(host->ReadNotice(), Arrived(2));

  auto asHost = [](TestClient& client) {
    auto reply = client.Ask({RoomOp::Host, {}});
    return reply && reply->Op == NoticeOp::Welcome;
  };
  struct Case {
    const char* Name;
    std::function<bool(TestClient&)> Act;  // false when the act itself went wrong
    std::string Reason;                    // the refusal it is told, if any
  };
  const std::vector<Case> cases{
      {"not JSON", [](TestClient& c) { return c.SendText("hello"); }, "malformed request"},
      {"JSON not an object", [](TestClient& c) { return c.SendText("[1,2]"); },
       "malformed request"},
      {"unknown op", [](TestClient& c) { return c.SendText(R"({"op":"steal"})"); },
       "malformed request"},
      {"a seat of its own choosing",
       [](TestClient& c) { return c.SendText(R"({"op":"host","seat":2})"); }, "malformed request"},
      {"a code with look-alikes",
       [](TestClient& c) { return c.SendText(R"({"op":"join","room":"ABC0OI"})"); },
       "malformed request"},
      {"request over the JSON limit",
       [](TestClient& c) {
         return c.SendText(R"({"op":"host","x":")" + std::string(300, 'x') + R"("})");
       },
       "malformed request"},
      {"binary first", [](TestClient& c) { return c.SendBinary("Khello"); },
       "first message must be a request"},
      {"message over the size limit",
       [](TestClient& c) { return c.SendText(std::string(MaxPeerMessageBytes + 1, ' ')); }, ""},
      {"binary over the size limit",
       [&](TestClient& c) {
         return asHost(c) && c.SendBinary(std::string(MaxPeerMessageBytes + 1, 'K'));
       },
       ""},
      {"empty binary", [&](TestClient& c) { return asHost(c) && c.SendBinary(""); }, ""},
      {"text after the request",
       [&](TestClient& c) { return asHost(c) && c.SendText(R"({"op":"host"})"); }, ""},
      {"flood",
       [&](TestClient& c) {
         if (!asHost(c)) return false;
         // Writes fail once the server has closed: the flood stops there.
         for (int i = 0; i < 1000 && c.SendBinary("Kflood"); ++i) {
         }
         return true;
       },
       ""},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.Name);
    TestClient hostile(Port());
    ASSERT_TRUE(hostile.Connected());
    ASSERT_TRUE(each.Act(hostile));
    if (!each.Reason.empty()) {
      EXPECT_EQ(hostile.ReadNotice(), Refused(each.Reason));
    }
    EXPECT_TRUE(hostile.WaitClosed());

    ASSERT_TRUE(host->SendBinary(std::string("Kafter ") + each.Name));
    EXPECT_EQ(NextBinary(*guest), Stamped('K', 1, std::string("after ") + each.Name));
    ASSERT_TRUE(guest->SendBinary("Tback"));
    EXPECT_EQ(NextBinary(*host), Stamped('T', 2, "back"));
  }
}

TEST_F(Rooms, CodeGuessingIsRefusedPastTheLimit) {
  RoomNotice welcome;
  auto host = Host(welcome);
  const std::string room = welcome.Room;
  // As many codes as an address may get wrong at once, none the room's: the first character
  // turned through the alphabet.
  const std::size_t allowed = limits::GuessBurst;
  std::vector<std::string> wrong;
  for (char c : RoomCodeAlphabet) {
    if (c == room[0] || wrong.size() == allowed) continue;
    wrong.push_back(std::string(1, c) + room.substr(1));
  }
  ASSERT_EQ(wrong.size(), allowed);
  std::optional<RoomNotice> answer;
  for (std::size_t i = 0; i < wrong.size(); ++i) {
    auto guess = Member({i % 2 ? RoomOp::Watch : RoomOp::Join, wrong[i]}, answer);
    EXPECT_EQ(answer, Refused("no such room")) << wrong[i];
  }
  // From now on the address is refused, even for the right code, and the room hears nothing.
  for (RoomOp op : {RoomOp::Join, RoomOp::Watch}) {
    auto guess = Member({op, room}, answer);
    EXPECT_EQ(answer, Refused("too many attempts"));
  }
  // Hosting is no guess, and the room goes on.
  auto other = Member({RoomOp::Host, {}}, answer);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->Op, NoticeOp::Welcome);
  ASSERT_TRUE(other->SendBinary("Kalone"));
  ASSERT_TRUE(host->SendBinary("Kstill"));
}

TEST_F(Rooms, PagesFromOtherOriginsAreRefused) {
  auto upgrade = [this](const std::string& origin) {
    std::string request =
        "GET /rooms HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(Port()) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    if (!origin.empty()) request += "Origin: " + origin + "\r\n";
    return FetchRaw(Port(), request + "\r\n").Status;
  };
  const std::string own = "http://127.0.0.1:" + std::to_string(Port());
  EXPECT_EQ(upgrade(""), 101);  // a program sends no Origin
  EXPECT_EQ(upgrade(own), 101);
  EXPECT_EQ(upgrade("http://elsewhere.test"), 403);
  EXPECT_EQ(upgrade(own + ".elsewhere.test"), 403);
  EXPECT_EQ(upgrade("null"), 403);
}
