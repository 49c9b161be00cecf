// orvan-server: the game's page and its rooms for online play, on one port.
#include <sys/resource.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "drain.h"
#include "listener.h"
#include "metrics_listener.h"
#include "server_options.h"
#include "server_state.h"
#include "services/exit_codes.h"
#include "udp_paths.h"

namespace {

// Each member holds a descriptor: take every one the system allows this process.
void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// "http://ADDRESS:PORT/", an IPv6 address in brackets.
std::string UrlOf(const boost::asio::ip::tcp::endpoint& endpoint) {
  // Appended piece by piece: gcc 12 -O2 takes a literal + a string for an overlapping copy
  // (-Wrestrict).
  const std::string address = endpoint.address().to_string();
  std::string url = "http://";
  if (endpoint.address().is_v6()) {
    url.append("[").append(address).append("]");
  } else {
    url.append(address);
  }
  return url.append(":").append(std::to_string(endpoint.port())).append("/");
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = ParseServerOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "orvan-server: " << error << " (see --help)\n";
    return RefusedExitCode;
  }
  if (options->Do == ServerOptions::Action::ShowHelp) {
    std::cout << ServerUsage();
    return 0;
  }
  if (options->Do == ServerOptions::Action::ShowVersion) {
    std::cout << "orvan-server " ORVAN_VERSION "\n";
    return 0;
  }
  RaiseDescriptorLimit();
  try {
    // The state outlives the io_context, whose end destroys the sessions still open.
    ServerState state{StaticSite(options->Site), options->DropSilentAfter, options->QueuedLimit};
    state.HostNames = options->HostNames;
    state.TrustedProxies = options->TrustedProxies;
    state.KeepSeatFor = options->KeepSeatFor;
    if (!options->TurnUrl.empty()) state.Turn = TurnServer{options->TurnUrl, options->TurnSecret};
    state.Open.LogTo(&std::cerr);
    if (options->Name) state.Open.NameCodes(options->Name);
    if (!options->RoomSecret.empty()) state.Open.TokensWith(SeatTokens(options->RoomSecret));
    state.Open.NameUdp(options->UdpEndpoint);
    state.Refusals.LogTo(&std::cerr);
    boost::asio::io_context io(1);
    Listener listener(io, {boost::asio::ip::make_address(options->Listen), options->Port}, state);
    listener.Run();
    std::optional<MetricsListener> metrics;
    if (!options->MetricsAddress.empty()) {
      metrics.emplace(
          io,
          boost::asio::ip::tcp::endpoint{boost::asio::ip::make_address(options->MetricsAddress),
                                         options->MetricsPort},
          state);
      metrics->Run();
    }
    // The same port number on UDP; without it every member plays over its WebSocket alone.
    std::optional<UdpPaths> paths;
    if (options->Udp) {
      try {
        paths.emplace(io, listener.Endpoint().address(), listener.Endpoint().port(), state);
        paths->Run();
      } catch (const std::exception& failure) {
        std::cerr << "orvan-server: no UDP paths: " << failure.what() << "\n";
      }
    }
    Drain stopping(io, state, options->DrainLimit);
    stopping.Run();
    std::string url = UrlOf(listener.Endpoint());
    std::cout << url << std::endl;
    if (metrics) std::cout << UrlOf(metrics->Endpoint()) << "metrics" << std::endl;
    std::cerr << "orvan-server: serving " << url << " (rooms at " << url << "rooms) from "
              << state.Site.Root().string();
    if (options->Name) std::cerr << ", room codes starting with " << options->Name;
    std::cerr << "\n";
    // Browsers give a page over plain HTTP from another machine no secure context.
    if (!listener.Endpoint().address().is_loopback()) {
      std::cerr << "orvan-server: pages over plain http from another machine have no service "
                   "worker (no offline play, no install): for a site, HAProxy with TLS in front "
                   "(docs/online.md)\n";
    }
    if (metrics) {
      std::cerr << "orvan-server: metrics at " << UrlOf(metrics->Endpoint()) << "metrics\n";
    }
    io.run();
  } catch (const std::exception& failure) {
    std::cerr << "orvan-server: " << failure.what() << "\n";
    return 1;
  }
  return 0;
}
