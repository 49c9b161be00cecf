#pragma once
// What every connection of one server shares: the rooms, the guess limiter, the page's folder,
// the count of connections open and the budget of what is queued for them. All of it lives on the
// server's one thread.
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "guess_limiter.h"
#include "refusal_log.h"
#include "relay_latency.h"
#include "rooms.h"
#include "send_budget.h"
#include "server_limits.h"
#include "static_site.h"
#include "turn_credentials.h"

struct ServerState {
  ServerState(const StaticSite& site, std::chrono::milliseconds dropSilentAfter,
              std::size_t queuedLimit = limits::ProcessQueuedBytes)
      : Site(site), DropSilentAfter(dropSilentAfter), Queued(queuedLimit) {}

  StaticSite Site;
  std::chrono::milliseconds DropSilentAfter;  // 0: never
  // A seat told gone is kept this long from its last message; past DropSilentAfter only.
  std::chrono::milliseconds KeepSeatFor{0};
  // The names besides IP addresses and localhost that clients reach the server by (--host-names).
  std::vector<std::string> HostNames;
  // Proxies whose X-Forwarded-For names the member a connection stands for (--trusted-proxy).
  std::vector<boost::asio::ip::address> TrustedProxies;
  // The TURN server seated pages get credentials for, if any.
  std::optional<TurnServer> Turn;
  Rooms Open;
  GuessLimiter Guesses;
  RefusalLog Refusals;
  RelayLatency Latency;
  bool Draining = false;  // told to stop: no new rooms, the open ones play to their end
  std::size_t Connections = 0;
  SendBudget Queued;
  // Connections open by AddressKey; an address with none is not listed.
  std::unordered_map<std::string, std::size_t> ConnectionsFrom;
};

// Counts a connection from `address` (an AddressKey) for as long as it lives.
class ConnectionCount {
 public:
  ConnectionCount(ServerState& state, std::string address)
      : state_(state), address_(std::move(address)) {
    ++state_.Connections;
    ++state_.ConnectionsFrom[address_];
  }
  ~ConnectionCount() {
    --state_.Connections;
    auto found = state_.ConnectionsFrom.find(address_);
    if (--found->second == 0) state_.ConnectionsFrom.erase(found);
  }
  ConnectionCount(const ConnectionCount&) = delete;
  ConnectionCount& operator=(const ConnectionCount&) = delete;

 private:
  ServerState& state_;
  std::string address_;
};
