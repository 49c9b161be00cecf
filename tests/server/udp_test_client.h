#pragma once
// An ENet client for the server's tests: a UDP path to 127.0.0.1 that sends whatever it is
// told, and waits for each packet or for the server's disconnection at most a bounded time.
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "test_client.h"

class UdpTestClient {
 public:
  // Connects to UDP port `port` of 127.0.0.1, with the cookie a hello brought; Connected() says
  // whether ENet's handshake ended.
  explicit UdpTestClient(std::uint16_t port);
  ~UdpTestClient();
  UdpTestClient(const UdpTestClient&) = delete;
  UdpTestClient& operator=(const UdpTestClient&) = delete;
  bool Connected() const { return connected_; }

  // Queues one packet (sent reliably, or unsequenced as the seats' progress is) and sends it.
  bool Send(const std::string& bytes, bool reliable = false);
  // The next packet; nothing when none came in time or the server disconnected.
  std::optional<std::string> Read(std::chrono::milliseconds wait = AnswerWait);
  // True when the server disconnects within `wait`, whatever came before.
  bool WaitClosed(std::chrono::milliseconds wait = AnswerWait);

 private:
  // Serves ENet until `done` or the deadline.
  template <class Done>
  void ServeUntil(Done done, std::chrono::milliseconds wait);

  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool closed_ = false;
  std::deque<std::string> received_;
};
