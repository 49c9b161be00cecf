#pragma once
// orvan-server's command line, read through the programs' option table.
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server_limits.h"

struct ServerOptions {
  enum class Action { Serve, ShowHelp, ShowVersion };
  Action Do = Action::Serve;
  std::uint16_t Port = 8000;  // 0: one the system picks
  std::string Listen = "127.0.0.1";
  std::string Site;
  // A seated member silent this long is closed; 0: never.
  std::chrono::milliseconds DropSilentAfter = limits::SeatedSilence;
  // A seat the others were told had gone is kept this long from its last message for a rejoin;
  // no longer than DropSilentAfter: given up as they are told.
  std::chrono::milliseconds KeepSeatFor = limits::SeatKept;
  bool Udp = true;  // the seats' UDP paths on the same port number
  // What all members together may have queued, in bytes.
  std::size_t QueuedLimit = limits::ProcessQueuedBytes;
  // Names clients reach the server by, beside its IP addresses and localhost (--host-names).
  std::vector<std::string> HostNames;
  // Proxies trusted to name the member in X-Forwarded-For (--trusted-proxy, repeatable).
  std::vector<boost::asio::ip::address> TrustedProxies;
  // The first character of every room code this server opens; 0: none.
  char Name = 0;
  // How long SIGTERM lets the open rooms play on, taking no new ones; 0: it stops at once.
  std::chrono::seconds DrainLimit{0};
  // The secret the site's processes make and check seat tokens with, so a room lost with its
  // process can be opened again by another (--room-secret-file); empty: one of its own.
  std::string RoomSecret;
  // HOST:PORT the welcome names as this process's UDP port; empty: members use what they reached.
  std::string UdpEndpoint;
  // Where /metrics and /health are served; none when the address is empty.
  std::string MetricsAddress;
  std::uint16_t MetricsPort = 0;
  // The TURN server seated pages are given credentials for, and the secret it shares with this
  // one (read from --turn-secret-file); none when the URL is empty.
  std::string TurnUrl;
  std::string TurnSecret;
};

// The options in `args` (without the program's name); nothing, and `error`, when refused.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string>& args,
                                                std::string& error);
// --help's text.
std::string ServerUsage();
