#pragma once
// What the server's per-address limits count a client by: its IPv4 address, or the /64 of its
// IPv6 address (one household's or machine's network, whose addresses are the owner's to pick).
#include <boost/asio/ip/address.hpp>
#include <string>

std::string AddressKey(const boost::asio::ip::address& address);
