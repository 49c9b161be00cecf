#pragma once
// Whom a request counts against when a proxy stands in front: a connection from an address the
// administrator names as a proxy (--trusted-proxy) stands for the member named last in its
// X-Forwarded-For header, the entry that proxy appended itself (those before it are the
// member's own word). From any other address the header means nothing.
#include <boost/asio/ip/address.hpp>
#include <optional>
#include <string>
#include <vector>

#include "http_request.h"

// True when `peer` is one of `trusted` (an IPv4 address reached over IPv6 as itself).
bool TrustedProxy(const boost::asio::ip::address& peer,
                  const std::vector<boost::asio::ip::address>& trusted);

// The AddressKey `request`, which came from `peer`, counts against; nothing when it came from a
// trusted proxy without a member's address it can read (the request is refused then).
std::optional<std::string> ForwardedAddressKey(const boost::asio::ip::address& peer,
                                               const std::vector<boost::asio::ip::address>& trusted,
                                               const HttpRequest& request);
