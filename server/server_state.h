#pragma once
// What every connection of one server shares: the rooms, the guess limiter, the page's folder
// and the count of connections open. All of it lives on the server's one thread.
#include <chrono>
#include <cstddef>

#include "guess_limiter.h"
#include "rooms.h"
#include "static_site.h"

struct ServerState {
  ServerState(const StaticSite& site, std::chrono::milliseconds dropSilentAfter)
      : Site(site), DropSilentAfter(dropSilentAfter) {}

  StaticSite Site;
  std::chrono::milliseconds DropSilentAfter;  // 0: never
  Rooms Open;
  GuessLimiter Guesses;
  std::size_t Connections = 0;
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
