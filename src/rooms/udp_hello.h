#pragma once
// What a member and the server say before ENet's CONNECT on a seat's UDP path: the member's
// hello, and the server's answer with a cookie that shows the member receives at its address.
// The CONNECT then carries the cookie in ENet's 32 bits of data. The answer is never larger
// than the hello, so a hello sent in someone else's name brings them no more than it cost.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view UdpHelloMagic = "orvan hello";
inline constexpr std::string_view UdpCookieMagic = "orvan cookie";
inline constexpr std::size_t UdpCookieAnswerBytes = UdpCookieMagic.size() + 4;
// Padded past the answer.
inline constexpr std::size_t UdpHelloBytes = 32;
static_assert(UdpHelloBytes >= UdpCookieAnswerBytes);

std::string PrintUdpHello();
bool IsUdpHello(std::string_view datagram);
std::string PrintUdpCookieAnswer(std::uint32_t cookie);
// The cookie of an answer; nothing when `datagram` is anything else.
std::optional<std::uint32_t> ParseUdpCookieAnswer(std::string_view datagram);
