#pragma once
// How the server stops: SIGINT, or SIGTERM without a drain limit, at once; SIGTERM with one
// drains first: no new rooms (hosts are refused, /health says 503, so a load balancer sends
// them elsewhere) while the open rooms play to their end, at most the limit; then it stops.
// A second SIGTERM, or SIGINT, stops it at once.
#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>

#include "server_state.h"

class Drain {
 public:
  // `limit` 0: no draining.
  Drain(boost::asio::io_context& io, ServerState& state, std::chrono::seconds limit);
  void Run();

 private:
  void Begin();
  // Stops the server once its last room has ended or the limit is up.
  void Watch();

  boost::asio::io_context& io_;
  ServerState& state_;
  std::chrono::seconds limit_;
  boost::asio::signal_set signals_;
  boost::asio::steady_timer check_;
  std::chrono::steady_clock::time_point deadline_;
};
