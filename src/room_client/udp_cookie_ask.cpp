/*
 * Gets a cookie from the server by sending a hello and reading the answer from a non-blocking
 * socket. The caller repeats Poll until it returns a cookie; LastHello carries the resend timing
 * from one call to the next.
 */
#include "room_client/udp_cookie_ask.h"

#include <string>
#include <string_view>

#include "rooms/udp_hello.h"

namespace {

// A hello or its answer may be lost; a member has 2 s to attach.
constexpr std::chrono::milliseconds HelloAgainAfter{250};

}  // namespace

std::optional<std::uint32_t> UdpCookieAsk::Poll(std::chrono::milliseconds wait) {
  const auto now = std::chrono::steady_clock::now();
  // Polled every 100 ms, this sends at 0, 300 and 600 ms, since 200 is still below the 250 ms gap.
  if (!LastHello || now - *LastHello >= HelloAgainAfter) {
    SendHello();
    LastHello = now;
  }
  if (auto cookie = ReadAnswer()) return cookie;
  enet_uint32 readable = ENET_SOCKET_WAIT_RECEIVE;
  // A wait that times out also returns 0, so the receive bit must be checked as well.
  if (enet_socket_wait(Host->socket, &readable, static_cast<enet_uint32>(wait.count())) != 0 ||
      (readable & ENET_SOCKET_WAIT_RECEIVE) == 0) {
    return std::nullopt;
  }
  return ReadAnswer();
}

void UdpCookieAsk::SendHello() {
  std::string hello = PrintUdpHello();
  ENetBuffer buffer{};
  buffer.data = hello.data();
  buffer.dataLength = hello.size();
  enet_socket_send(Host->socket, &Server, &buffer, 1);
}

std::optional<std::uint32_t> UdpCookieAsk::ReadAnswer() {
  // ENet made the socket non-blocking.
  for (;;) {
    char bytes[UdpHelloBytes];
    ENetBuffer buffer{};
    buffer.data = bytes;
    buffer.dataLength = sizeof bytes;
    ENetAddress source{};
    const int got = enet_socket_receive(Host->socket, &source, &buffer, 1);
    if (got <= 0) return std::nullopt;
    // Datagrams from elsewhere are dropped and reading goes on, so a stray one cannot hide an
    // answer queued behind it.
    if (source.host != Server.host || source.port != Server.port) continue;
    if (auto cookie =
            ParseUdpCookieAnswer(std::string_view(bytes, static_cast<std::size_t>(got)))) {
      return cookie;
    }
  }
}
