// The seats' UDP paths on a real server: a path attached by its seat's token carries that
// seat's progress to the others and theirs to it, stamped with the seats as the WebSocket's
// relay stamps them; keys on a path go to the other paths alone, anything else ends it, and
// other rooms never see it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "expected_notices.h"
#include "server_fixture.h"
#include "server_limits.h"
#include "udp_test_client.h"

namespace {

std::optional<std::string> NextBinary(TestClient& client) {
  auto message = client.Read();
  if (!message || message->Text) return std::nullopt;
  return message->Bytes;
}

struct Seated {
  std::unique_ptr<TestClient> Member;
  RoomNotice Welcome;
};

}  // namespace

class UdpPathsTest : public ServerTest {
 protected:
  // A room's host and one guest, both over WebSockets, the host's notice of the guest read.
  void SetUp() override {
    ServerTest::SetUp();
    host_.Member = Host(host_.Welcome);
    guest_ = Join(host_.Welcome.Room);
    ASSERT_TRUE(host_.Member->ReadNotice());  // the guest arrived
  }

  Seated Join(const std::string& room) {
    std::optional<RoomNotice> answer;
    Seated seated{Member({RoomOp::Join, room}, answer), {}};
    EXPECT_TRUE(answer && answer->Op == NoticeOp::Welcome);
    if (answer) seated.Welcome = *answer;
    return seated;
  }

  // A UDP path attached to `seated`'s seat: the seat's welcome came back over it.
  std::unique_ptr<UdpTestClient> Attached(const Seated& seated) {
    auto path = std::make_unique<UdpTestClient>(Port());
    EXPECT_TRUE(path->Connected());
    EXPECT_TRUE(path->Send(PrintAttachRequest({seated.Welcome.Room, seated.Welcome.Token}), true));
    auto answer = path->Read();
    std::optional<RoomNotice> notice = answer ? ParseRoomNotice(*answer) : std::nullopt;
    EXPECT_TRUE(notice && notice->Op == NoticeOp::Welcome && notice->Room == seated.Welcome.Room &&
                notice->Seat == seated.Welcome.Seat)
        << answer.value_or("(nothing)");
    return path;
  }

  Seated host_;
  Seated guest_;
};

TEST_F(UdpPathsTest, AnAttachedSeatsProgressGoesBothWaysStampedWithItsSeat) {
  auto guestPath = Attached(guest_);
  std::optional<RoomNotice> answer;
  auto watcher = Member({RoomOp::Watch, host_.Welcome.Room}, answer);
  ASSERT_TRUE(answer && answer->Op == NoticeOp::Welcome);
  ASSERT_TRUE(host_.Member->ReadNotice());   // the watcher arrived
  ASSERT_TRUE(guest_.Member->ReadNotice());  // at the guest's WebSocket too

  // The guest's progress over its path reaches the host's WebSocket and the watcher.
  ASSERT_TRUE(guestPath->Send("Tguest"));
  EXPECT_EQ(NextBinary(*host_.Member), Stamped('T', 2, "guest"));
  EXPECT_EQ(NextBinary(*watcher), Stamped('T', 2, "guest"));
  // The host's progress comes to the guest over its path, its keys over its WebSocket; the
  // mark sent last shows nothing of the host's progress went the WebSocket's way.
  ASSERT_TRUE(host_.Member->SendBinary("Thost"));
  EXPECT_EQ(guestPath->Read(), Stamped('T', 1, "host"));
  ASSERT_TRUE(host_.Member->SendBinary("Khost"));
  EXPECT_EQ(NextBinary(*guest_.Member), Stamped('K', 1, "host"));
  // Progress over the WebSocket still goes to the others as before.
  ASSERT_TRUE(guest_.Member->SendBinary("Tws"));
  EXPECT_EQ(NextBinary(*host_.Member), Stamped('T', 2, "ws"));
  // Once the host has a path too, progress between the two goes that way alone.
  auto hostPath = Attached(host_);
  ASSERT_TRUE(guestPath->Send("Tagain"));
  EXPECT_EQ(hostPath->Read(), Stamped('T', 2, "again"));
  // The watcher saw it all over its WebSocket, in the order the server took it.
  for (const std::string& seen : {Stamped('T', 1, "host"), Stamped('K', 1, "host"),
                                  Stamped('T', 2, "ws"), Stamped('T', 2, "again")}) {
    EXPECT_EQ(NextBinary(*watcher), seen);
  }
  ASSERT_TRUE(host_.Member->SendBinary("Kmark"));
  EXPECT_EQ(NextBinary(*guest_.Member), Stamped('K', 1, "mark"));

  // A seat that leaves loses its path.
  ASSERT_TRUE(guest_.Member->Close());
  EXPECT_TRUE(guestPath->WaitClosed());
}

TEST_F(UdpPathsTest, APathThatBreaksTheRulesIsEndedAndCarriesNothing) {
  struct Case {
    const char* What;
    bool Attach;                     // attached with the guest's token first
    std::vector<std::string> Sends;  // then these
  };
  const std::string wrongToken(SeatTokenLength, 'a');
  const std::vector<Case> cases{
      {"a wrong token", false, {PrintAttachRequest({host_.Welcome.Room, wrongToken})}},
      {"no such room", false, {PrintAttachRequest({"ABCDEF", guest_.Welcome.Token})}},
      {"a join request", false, {PrintRoomRequest({RoomOp::Join, host_.Welcome.Room})}},
      {"progress before the attach", false, {"Tearly"}},
      {"garbage", false, {std::string("\xff\x00\x01", 3)}},
      {"signalling", true, {"S\x01{}"}},
      {"a second request", true, {PrintAttachRequest({host_.Welcome.Room, guest_.Welcome.Token})}},
      {"too long", true, {"T" + std::string(MaxPeerMessageBytes, 'x')}},
      {"too fast", true, std::vector<std::string>(limits::MessageBurst + 50, "Tfast")},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.What);
    auto path = each.Attach ? Attached(guest_) : std::make_unique<UdpTestClient>(Port());
    ASSERT_TRUE(path->Connected());
    for (const std::string& bytes : each.Sends) path->Send(bytes, !each.Attach);
    EXPECT_TRUE(path->WaitClosed());
    // The host heard nothing from it but progress it sent within the rules: the mark over the
    // guest's WebSocket is the next that is not.
    ASSERT_TRUE(guest_.Member->SendBinary("Tmark"));
    std::optional<std::string> next;
    do {
      next = NextBinary(*host_.Member);
    } while (next == Stamped('T', 2, "fast"));
    EXPECT_EQ(next, Stamped('T', 2, "mark"));
  }
}

TEST_F(UdpPathsTest, KeysOverAPathGoToTheOtherPathsAloneAndNeverToTheLog) {
  // A seat's keys go over its WebSocket, to the room's log in order and to every member; the
  // copy over its path goes to the other seats' paths alone, which may have it sooner.
  auto guestPath = Attached(guest_);
  auto hostPath = Attached(host_);
  ASSERT_TRUE(guestPath->Send("Kcopy"));
  EXPECT_EQ(hostPath->Read(), Stamped('K', 2, "copy"));
  ASSERT_TRUE(guest_.Member->SendBinary("Kmark"));
  EXPECT_EQ(NextBinary(*host_.Member), Stamped('K', 2, "mark"));
  // A late watcher's log holds the WebSocket's keys alone.
  std::optional<RoomNotice> answer;
  auto watcher = Member({RoomOp::Watch, host_.Welcome.Room}, answer);
  ASSERT_TRUE(answer && answer->Op == NoticeOp::Welcome);
  EXPECT_EQ(answer->Log, 1);
  EXPECT_EQ(NextBinary(*watcher), Stamped('K', 2, "mark"));
}

TEST_F(UdpPathsTest, APathThatNeverAttachesIsEnded) {
  UdpTestClient path(Port());
  ASSERT_TRUE(path.Connected());
  EXPECT_TRUE(path.WaitClosed());
}

TEST_F(UdpPathsTest, WrongTokensCountAsGuessesAtRoomCodes) {
  const std::string wrongToken(SeatTokenLength, 'b');
  bool refused = false;
  // Past the guesses allowed, even the right code is refused to a join from that address.
  for (int guess = 0; guess <= 20 && !refused; ++guess) {
    UdpTestClient path(Port());
    ASSERT_TRUE(path.Connected());
    path.Send(PrintAttachRequest({host_.Welcome.Room, wrongToken}), true);
    ASSERT_TRUE(path.WaitClosed());
    std::optional<RoomNotice> answer;
    auto late = Member({RoomOp::Watch, host_.Welcome.Room}, answer);
    ASSERT_TRUE(answer);
    refused = answer->Op == NoticeOp::Refused;
    if (refused) {
      EXPECT_EQ(answer->Reason, "too many attempts");
    }
  }
  EXPECT_TRUE(refused);
}

TEST_F(UdpPathsTest, OtherRoomsNeverSeeAPathsProgress) {
  RoomNotice otherWelcome;
  auto otherHost = Host(otherWelcome);
  Seated other = Join(otherWelcome.Room);
  ASSERT_TRUE(otherHost->ReadNotice());
  auto otherPath = Attached(other);
  auto guestPath = Attached(guest_);
  // A token is its room's alone.
  UdpTestClient crossed(Port());
  ASSERT_TRUE(crossed.Connected());
  crossed.Send(PrintAttachRequest({otherWelcome.Room, guest_.Welcome.Token}), true);
  EXPECT_TRUE(crossed.WaitClosed());

  ASSERT_TRUE(guestPath->Send("Tfirst"));
  EXPECT_EQ(NextBinary(*host_.Member), Stamped('T', 2, "first"));
  ASSERT_TRUE(otherPath->Send("Tother"));
  ASSERT_TRUE(otherHost->SendBinary("Kother"));
  // The other room's host hears its own guest, and its guest its host, nothing of this room.
  EXPECT_EQ(NextBinary(*otherHost), Stamped('T', 2, "other"));
  EXPECT_EQ(NextBinary(*other.Member), Stamped('K', 1, "other"));
  ASSERT_TRUE(host_.Member->SendBinary("Tlast"));
  EXPECT_EQ(guestPath->Read(), Stamped('T', 1, "last"));
  ASSERT_TRUE(otherHost->SendBinary("Tend"));
  EXPECT_EQ(otherPath->Read(), Stamped('T', 1, "end"));
}
