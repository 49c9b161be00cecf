#pragma once
// A headless machine in a room on orvan-server: the real clock, a script's keys typed at their
// moments of real time, no display, and the server's relay as its link.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "backends/headless/headless_run.h"
#include "online/peer_device.h"
#include "online/peer_link.h"
#include "recording/scripted_key.h"
#include "room_client/udp_room_link.h"

class RoomPeer final : public PeerDevice, public PeerLink {
 public:
  // `keys` are typed when real time since now reaches their moments; `udp`: with a UDP path to
  // the server at `server` beside its relay. It leaves the room once real time since now passes
  // `untilMs` (the script's clock), on SIGTERM or SIGINT (CatchStopSignals), or at a wait only its
  // keys can end when it has none left, as a headless run stops offline.
  RoomPeer(std::unique_ptr<RoomConnection> connection, const RoomAddress& server, bool udp,
           std::vector<ScriptedKey> keys, std::optional<std::int64_t> untilMs = std::nullopt);

  // PeerDevice
  bool OpenScreen(int& width, int& height) override;
  void CloseScreen() override {}
  void ShowFinalScreen(const FrameBuffer& screen) override { Last = screen; }
  std::int64_t RealMicros() override;
  void Wait(std::int64_t untilMicros, const FrameBuffer& screen) override;
  std::vector<Typed> TakeTyped() override;
  void Tell(const std::optional<OnlineEvent>& event) override;
  void Say(const std::string& line);
  bool Leaves(bool ownKeyEndsWait) override;

  // PeerLink
  void Send(std::span<const std::uint8_t> bytes) override { Link.Send(bytes); }
  std::vector<Arrival> Receive() override { return Link.Receive(); }
  bool Reliable() const override { return Link.Reliable(); }

  // Calls `report` from its waits each `everyMicros` of real time.
  void ReportEach(std::int64_t everyMicros, std::function<void()> report);

  const FrameBuffer& LastScreen() const { return Last; }
  // Why it left the room, once it has: WaitingForKey, TimeLimit or Signal.
  const std::optional<RunOutcome::End>& Left() const { return Why; }
  // Why the room's connection closed, once it has.
  const std::string& Closed() const { return Link.Closed(); }

 private:
  UdpRoomLink Link;
  std::vector<ScriptedKey> Keys;
  std::size_t NextKey = 0;
  std::optional<std::int64_t> UntilMs;
  std::optional<RunOutcome::End> Why;
  std::chrono::steady_clock::time_point Start;
  FrameBuffer Last;
  std::function<void()> Report;
  std::int64_t ReportEveryMicros = 0;
  std::int64_t NextReportMicros = 0;
};
