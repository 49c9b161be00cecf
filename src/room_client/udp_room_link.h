#pragma once
// The server's relay with a UDP path beside it (ENet, to the server's host on the same port
// number). Once the seat's path is attached, this machine's messages go out over it and the
// others' come in over it, where a lost message is soon followed by the next instead of
// holding every later one back as TCP's retransmission does. Keys go over both (the relay's
// copy is the one the server keeps for late members); the relay also carries this machine's
// progress twice a second, so the server never takes the seat for silent. A path not attached
// within 2 s, or lost, leaves the relay alone.
#include <chrono>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "online/peer_link.h"
#include "room_client/room_connection.h"
#include "room_client/room_link.h"

class UdpRoomLink final : public PeerLink {
 public:
  // `udp` false, or a watcher's place: the relay alone, as RoomLink is.
  UdpRoomLink(std::unique_ptr<RoomConnection> connection, const RoomAddress& server, bool udp);
  ~UdpRoomLink() override;
  UdpRoomLink(const UdpRoomLink&) = delete;
  UdpRoomLink& operator=(const UdpRoomLink&) = delete;

  void Send(std::span<const std::uint8_t> bytes) override;
  std::vector<Arrival> Receive() override;
  // A message over the path may be lost, so once one is tried every key not yet acknowledged
  // goes again in each message, for the whole run.
  bool Reliable() const override { return !Tried && Relay.Reliable(); }

  const RoomNotice& Welcome() const { return Relay.Welcome(); }
  // True when something arrived that Receive has not handed over yet.
  bool Arrived();
  // Waits at most `timeout` for something to arrive.
  void WaitAtMost(std::chrono::milliseconds timeout);
  // Leaves the room (at most a second or two); any thread, any number of times.
  void Close() { Relay.Close(); }
  // Why the room's connection closed, once it has.
  const std::string& Closed() const { return Relay.Closed(); }
  // True while the progress goes over the UDP path.
  bool Attached() const;

 private:
  struct Path;

  // Takes what the path brought, waiting at most `wait` for it; gives the path up when it
  // did not attach in time or was lost.
  void Serve(std::chrono::milliseconds wait);

  RoomLink Relay;
  const bool Tried;
  std::unique_ptr<Path> Udp;  // null: the relay alone
  std::deque<Arrival> Waiting;
  std::chrono::steady_clock::time_point LastOnRelay;
};
