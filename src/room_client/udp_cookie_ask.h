#pragma once
// A member's hello to the server's UDP port, before ENet's CONNECT: the server answers with the
// cookie the CONNECT must carry (rooms/udp_hello.h). It speaks over the ENet host's own socket
// while the host has no peer, so the host must not be served until the cookie came.
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <optional>

class UdpCookieAsk {
 public:
  UdpCookieAsk(ENetHost* host, const ENetAddress& server) : Host(host), Server(server) {}

  // Sends the hello (again, when the last one had no answer in a while) and waits at most
  // `wait` for the answer; the cookie once it came.
  std::optional<std::uint32_t> Poll(std::chrono::milliseconds wait);

 private:
  void SendHello();
  std::optional<std::uint32_t> ReadAnswer();

  ENetHost* Host;
  ENetAddress Server;
  std::optional<std::chrono::steady_clock::time_point> LastHello;
};
