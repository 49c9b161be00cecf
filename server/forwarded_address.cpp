/*
 * Picks the address key a request counts against. A peer outside the trusted list is keyed by its
 * own address and its header is not read; for a trusted one the key comes from the header's last
 * entry. Both ways end in AddressKey, so a member has the same key directly or through a proxy.
 */
#include "forwarded_address.h"

#include <algorithm>

#include "address_key.h"

namespace {

constexpr const char* ForwardedFor = "X-Forwarded-For";

// A mapped IPv6 address does not compare equal to its plain IPv4 form, so TrustedProxy unmaps both
// sides first.
boost::asio::ip::address Unmapped(const boost::asio::ip::address& address) {
  if (address.is_v6() && address.to_v6().is_v4_mapped()) {
    return boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, address.to_v6());
  }
  return address;
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

bool TrustedProxy(const boost::asio::ip::address& peer,
                  const std::vector<boost::asio::ip::address>& trusted) {
  const auto plain = Unmapped(peer);
  return std::any_of(trusted.begin(), trusted.end(),
                     [&plain](const auto& each) { return Unmapped(each) == plain; });
}

std::optional<std::string> ForwardedAddressKey(const boost::asio::ip::address& peer,
                                               const std::vector<boost::asio::ip::address>& trusted,
                                               const HttpRequest& request) {
  if (!TrustedProxy(peer, trusted)) return AddressKey(peer);
  const auto [first, end] = request.equal_range(ForwardedFor);
  if (first == end) return std::nullopt;
  // A proxy that finds the header already there adds its own field after it, or its entry
  // after the others: the last entry of the last field is the proxy's.
  auto last = first;
  for (auto each = first; each != end; ++each) last = each;
  const std::string_view value(last->value().data(), last->value().size());
  // For "a, b" the comma is at 1 and the entry " b" is trimmed to "b". A value that ends in a
  // comma gives an empty entry, which does not parse as an address and so yields nothing.
  const auto comma = value.rfind(',');
  const std::string_view entry =
      Trimmed(comma == std::string_view::npos ? value : value.substr(comma + 1));
  boost::system::error_code error;
  const auto member = boost::asio::ip::make_address(std::string(entry), error);
  if (error) return std::nullopt;
  return AddressKey(member);
}
