/*
 * Turns an address into the text that limits count by, giving an IPv4 address the same key when it
 * arrives mapped into IPv6.
 */
#include "address_key.h"

#include <algorithm>

std::string AddressKey(const boost::asio::ip::address& address) {
  if (address.is_v4()) return address.to_v4().to_string();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped())
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  // With the last 8 of the 16 bytes zeroed, all addresses of one /64 give the same text.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return boost::asio::ip::address_v6(bytes).to_string() + "/64";
}
