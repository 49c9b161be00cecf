/*
 * Builds and recognises both datagrams by exact size and leading magic; the cookie follows its
 * magic high byte first.
 */
#include "rooms/udp_hello.h"

std::string PrintUdpHello() {
  std::string hello(UdpHelloMagic);
  // Adds 21 zero bytes after the 11-byte magic; IsUdpHello ignores their values.
  hello.resize(UdpHelloBytes, '\0');
  return hello;
}

bool IsUdpHello(std::string_view datagram) {
  return datagram.size() == UdpHelloBytes && datagram.starts_with(UdpHelloMagic);
}

std::string PrintUdpCookieAnswer(std::uint32_t cookie) {
  std::string answer(UdpCookieMagic);
  for (int shift = 24; shift >= 0; shift -= 8) {
    answer.push_back(static_cast<char>((cookie >> shift) & 0xFF));
  }
  return answer;
}

std::optional<std::uint32_t> ParseUdpCookieAnswer(std::string_view datagram) {
  if (datagram.size() != UdpCookieAnswerBytes || !datagram.starts_with(UdpCookieMagic)) {
    return std::nullopt;
  }
  std::uint32_t cookie = 0;
  for (const char byte : datagram.substr(UdpCookieMagic.size())) {
    // Without the unsigned cast, a byte of 0xFF could sign-extend and overwrite the earlier bits.
    cookie = (cookie << 8) | static_cast<unsigned char>(byte);
  }
  return cookie;
}
