// A server that stood still (stopped, as a machine under memory pressure or a paused container
// stops it) closes no member that kept the documented rate: the messages held back meanwhile
// come all at once when it runs again, and nobody has been silent.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "expected_notices.h"
#include "server_fixture.h"

namespace {

using namespace std::chrono_literals;
using ServerStall = ServerTest;

// One message a tick, as a machine in play at the default speed sends.
constexpr auto Tick = 30ms;
constexpr auto Stall = 7s;

// Starts the server again however the test ends.
struct Stopped {
  explicit Stopped(pid_t pid) : Pid(pid) { kill(Pid, SIGSTOP); }
  ~Stopped() { kill(Pid, SIGCONT); }
  pid_t Pid;
};

// Both seats send a progress message a tick (and a key now and then) for `length`.
void Play(TestClient& host, TestClient& guest, std::chrono::steady_clock::duration length) {
  const auto end = std::chrono::steady_clock::now() + length;
  for (int tick = 0; std::chrono::steady_clock::now() < end; ++tick) {
    for (TestClient* seat : {&host, &guest}) {
      ASSERT_TRUE(seat->SendBinary(tick % 10 == 0 ? "Kkey" : "Tprogress"));
    }
    std::this_thread::sleep_for(Tick);  // the members' pace, not a wait for the server
  }
}

// Reads until `seat`'s message `last` comes, every notice on the way in `notices`.
bool ReadTo(TestClient& member, int seat, const std::string& last,
            std::vector<RoomNotice>& notices) {
  while (auto message = member.Read()) {
    if (message->Text) {
      if (auto notice = ParseRoomNotice(message->Bytes)) {
        notice->Locks.clear();  // drawn at random
        notices.push_back(*notice);
      }
    } else if (message->Bytes == Stamped('T', seat, last)) {
      return true;
    }
  }
  return false;
}

}  // namespace

TEST_F(ServerStall, MembersAtTheDocumentedRateOutliveAStoppedServer) {
  RoomNotice welcome;
  auto host = Host(welcome);
  std::optional<RoomNotice> answer;
  auto guest = Member({RoomOp::Join, welcome.Room}, answer);
  ASSERT_TRUE(answer && answer->Op == NoticeOp::Welcome);
  Play(*host, *guest, 500ms);
  {
    Stopped stopped(server_->Pid());
    Play(*host, *guest, Stall);
  }
  Play(*host, *guest, 1s);
  ASSERT_TRUE(host->SendBinary("Tlast"));
  ASSERT_TRUE(guest->SendBinary("Tlast"));
  std::vector<RoomNotice> notices;
  EXPECT_TRUE(ReadTo(*host, 2, "last", notices)) << "the host was closed";
  EXPECT_TRUE(ReadTo(*guest, 1, "last", notices)) << "the guest was closed";
  for (const RoomNotice& notice : notices) EXPECT_EQ(notice, Arrived(2));
}
