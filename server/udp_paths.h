#pragma once
// The seats' UDP paths: an ENet host on the rooms' port number whose peers each attach to one
// seat by its token, then carry that seat's messages both ways, unsequenced and never sent
// again. A source must first show it receives (udp_gate.h). A lost one is soon followed by the
// next, where the WebSocket's TCP holds every later message back until the lost one has come.
// Progress is relayed as over the WebSocket; a key message's copy goes to the other paths alone,
// the WebSocket's copy being the one the room's log keeps. It runs on the server's one thread, like
// everything that touches the rooms.
#include <enet/enet.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "relay_latency.h"
#include "server_state.h"

class UdpPaths {
 public:
  // Opens UDP `port` on `address` (an IPv4 address, or every address for either unspecified
  // one); throws std::runtime_error when it cannot.
  UdpPaths(boost::asio::io_context& io, const boost::asio::ip::address& address, std::uint16_t port,
           ServerState& state);
  ~UdpPaths();
  UdpPaths(const UdpPaths&) = delete;
  UdpPaths& operator=(const UdpPaths&) = delete;

  void Run();

 private:
  class Path;

  // Hands every event ENet has to Take, then sends what it queued.
  void Service();
  void Take(const ENetEvent& event);
  void OnPacket(Path& path, std::string_view bytes);
  void OnAttach(Path& path, std::string_view bytes);
  void WaitReadable();
  // ENet's own timers (its pings, handshakes, timeouts) and the attach deadline.
  void Tick();
  // Sends what the paths queued once the handlers now ready have run.
  void FlushSoon();

  ENetHost* host_ = nullptr;
  ServerState& state_;
  boost::asio::posix::stream_descriptor socket_;
  boost::asio::steady_timer tick_;
  bool flushing_ = false;
  RelayCopies copies_;  // timed at the flush that sends them
  std::unordered_map<ENetPeer*, std::unique_ptr<Path>> paths_;
};
