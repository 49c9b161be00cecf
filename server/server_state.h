#pragma once
// What every connection of one server shares: the rooms, the guess limiter, the page's folder,
// the count of connections open and the budget of what is queued for them. All of it lives on the
// server's one thread.
#include <chrono>
#include <cstddef>

#include "guess_limiter.h"
#include "refusal_log.h"
#include "rooms.h"
#include "send_budget.h"
#include "server_limits.h"
#include "static_site.h"

struct ServerState {
  ServerState(const StaticSite& site, std::chrono::milliseconds dropSilentAfter,
              std::size_t queuedLimit = limits::ProcessQueuedBytes)
      : Site(site), DropSilentAfter(dropSilentAfter), Queued(queuedLimit) {}

  StaticSite Site;
  std::chrono::milliseconds DropSilentAfter;  // 0: never
  Rooms Open;
  GuessLimiter Guesses;
  RefusalLog Refusals;
  bool Draining = false;  // told to stop: no new rooms, the open ones play to their end
  std::size_t Connections = 0;
  SendBudget Queued;
};

// Counts a connection for as long as it lives.
class ConnectionCount {
 public:
  explicit ConnectionCount(ServerState& state) : state_(state) { ++state_.Connections; }
  ~ConnectionCount() { --state_.Connections; }
  ConnectionCount(const ConnectionCount&) = delete;
  ConnectionCount& operator=(const ConnectionCount&) = delete;

 private:
  ServerState& state_;
};
