// What the server holds for members that do not read: their pongs count against each one's
// limit, and many slow readers together against the process's, furthest behind closed first.
// Memory is read from the server's own resident size and from who it closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_notices.h"
#include "server_fixture.h"
#include "server_limits.h"

namespace {

using QueuedMemory = ServerTest;

// A member's receive buffer that takes almost nothing: the rest waits at the server.
constexpr int StalledReceiveBytes = 4096;

}  // namespace

TEST_F(QueuedMemory, PongsToAMemberThatNeverReadsCountAgainstItsLimit) {
  TestClient host(Port(), StalledReceiveBytes);
  ASSERT_TRUE(host.Connected());
  ASSERT_TRUE(host.SendText(PrintRoomRequest({RoomOp::Host, {}})));
  [[maybe_unused]] const long before = server_->ResidentKiB();
  // Pings answered by pongs it never reads: eight times its limit, were it never closed.
  const std::string payload(125, 'p');
  const std::size_t flood = 8 * limits::QueuedBytes;
  std::size_t sent = 0;
  while (sent < flood && host.SendPing(payload)) sent += payload.size();
  EXPECT_LT(sent, flood) << "the member was never closed";
#ifndef __SANITIZE_ADDRESS__  // whose allocator keeps what was freed a while, so it shows there
  EXPECT_LT(server_->ResidentKiB() - before, static_cast<long>(2 * limits::QueuedBytes / 1024))
      << "KiB the server grew";
#endif
}

TEST(QueuedMemoryOfTheProcess, SlowReadersTogetherAreHeldToItsLimitFurthestBehindFirst) {
  auto site = std::filesystem::temp_directory_path();
  ServerProcess server(ORVAN_SERVER_EXE, {"--site", site.string(), "--queued-limit", "2"});
  ASSERT_NE(server.Port(), 0);
  // Three seats fill the room's log with about 580 KB a late member gets.
  TestClient host(server.Port());
  auto welcome = host.Ask({RoomOp::Host, {}});
  ASSERT_TRUE(welcome && welcome->Op == NoticeOp::Welcome);
  TestClient second(server.Port()), third(server.Port());
  for (TestClient* guest : {&second, &third}) {
    auto joined = guest->Ask({RoomOp::Join, welcome->Room});
    ASSERT_TRUE(joined && joined->Op == NoticeOp::Welcome);
  }
  const std::string key = "K" + std::string(MaxPeerMessageBytes - 1, 'k');
  constexpr int KeysEach = 190;
  for (int i = 0; i < KeysEach; ++i) {
    for (TestClient* seat : {&host, &second, &third}) ASSERT_TRUE(seat->SendBinary(key));
  }
  // Once each seat has the others' keys, the log has them all.
  for (TestClient* seat : {&host, &second, &third}) {
    for (int i = 0; i < 2 * KeysEach; ++i) {
      auto message = seat->Read();
      ASSERT_TRUE(message);
      if (message->Text) --i;  // an arrival
    }
  }
  // A watcher that reads has it all, and stays.
  TestClient reader(server.Port());
  auto seen = reader.Ask({RoomOp::Watch, welcome->Room});
  ASSERT_TRUE(seen);
  ASSERT_EQ(*seen, Welcome(welcome->Room, 0, {1, 2, 3}, 3 * KeysEach));
  for (int i = 0; i < 3 * KeysEach; ++i) ASSERT_TRUE(reader.Read());

  // Each watcher that never reads holds the log at the server: no more than three fit in the
  // 2 MiB the process may hold, so at least twelve of fifteen must go.
  constexpr int Stalled = static_cast<int>(limits::WatchersPerRoom) - 1;
  std::vector<std::unique_ptr<TestClient>> stalled;
  for (int i = 0; i < Stalled; ++i) {
    stalled.push_back(std::make_unique<TestClient>(server.Port(), StalledReceiveBytes));
    ASSERT_TRUE(stalled.back()->SendText(PrintRoomRequest({RoomOp::Watch, welcome->Room})));
  }
  int arrived = 0, left = 0;
  while (arrived < Stalled || left < Stalled - 3) {
    auto notice = reader.ReadNotice();
    if (!notice) break;
    if (*notice == Arrived(0)) ++arrived;
    if (*notice == Left(0)) ++left;
  }
  EXPECT_EQ(arrived, Stalled);
  EXPECT_GE(left, Stalled - 3) << "slow watchers closed";
  // The seats, never behind, play on.
  ASSERT_TRUE(host.SendBinary("Kend"));
  std::optional<TestMessage> last;
  do last = reader.Read();
  while (last && last->Text);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->Bytes, Stamped('K', 1, "end"));
  EXPECT_TRUE(server.Running());
}
