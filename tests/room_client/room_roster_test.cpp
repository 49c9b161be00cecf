// Who is in the room, as a machine's line under its screen names it, and the arrivals it says.
#include "room_client/room_roster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "room_client/room_place.h"

namespace {

using Kind = Arrival::Kind;

// Hands over what the test puts in, once.
class QueuedLink final : public PeerLink {
 public:
  void Send(std::span<const std::uint8_t>) override {}
  std::vector<Arrival> Receive() override { return std::exchange(Queued, {}); }
  bool Reliable() const override { return true; }
  std::vector<Arrival> Queued;
};

struct Told {
  std::string Members;
  std::string Arrived;
  bool operator==(const Told&) const = default;
};

TEST(RoomRoster, NamesTheSeatsAndSaysEachArrivalOnce) {
  struct Step {
    std::vector<Arrival> Arrivals;
    std::vector<Told> Expected;
  };
  // Guest 2 with the host there; 3 comes (its arrival told twice, as after a rejoin's welcome,
  // said once), 1 leaves, a watcher comes (no seat), the server is lost.
  const std::vector<Step> steps{
      {{{Kind::SeatArrived, 3, {}}, {Kind::SeatArrived, 3, {}}, {Kind::Message, 3, {75}}},
       {{"hraci 1 2 3", "Hrac 3 pripojen."}}},
      {{{Kind::SeatLeft, 1, {}}, {Kind::SeatLeft, 1, {}}}, {{"hraci 2 3", ""}}},
      {{{Kind::SeatArrived, WatcherSeat, {}}}, {}},
      {{{Kind::RoomLost, WatcherSeat, {}}}, {{"hraci 2", ""}}},
  };
  QueuedLink link;
  std::vector<Told> told;
  RoomRoster roster(link, 2, {1}, [&told](const std::string& members, const std::string& arrived) {
    told.push_back({members, arrived});
  });
  EXPECT_EQ(told, (std::vector<Told>{{"hraci 1 2", ""}}));
  for (const Step& step : steps) {
    told.clear();
    link.Queued = step.Arrivals;
    EXPECT_EQ(roster.Receive().size(), step.Arrivals.size()) << "everything is handed on";
    EXPECT_EQ(told, step.Expected);
  }
}

TEST(RoomRoster, AWatcherNamesTheSeatsWithoutItself) {
  QueuedLink link;
  std::string members;
  RoomRoster roster(link, WatcherSeat, {1, 3},
                    [&members](const std::string& now, const std::string&) { members = now; });
  EXPECT_EQ(members, "hraci 1 3");
}

TEST(ThisMachineOnly, TellsLoopbackHostsFromOthers) {
  const std::vector<std::pair<std::string, bool>> cases{
      {"127.0.0.1", true},
      {"127.1.2.3", true},
      {"localhost", true},
      {"::1", true},
      {"[::1]", true},
      {"192.168.1.5", false},
      {"10.0.0.2", false},
      {"games.example", false},
      {"127.example.com", false},
      {"[2001:db8::1]", false},
      {"0.0.0.0", false},
  };
  for (const auto& [host, only] : cases) EXPECT_EQ(ThisMachineOnly(host), only) << host;
}

}  // namespace
