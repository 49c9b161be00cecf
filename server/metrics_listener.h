#pragma once
// The operator's address (--metrics-listen): /metrics in the Prometheus text format and /health
// for a load balancer's check, one request a connection. Apart from the players' port, so a
// site can keep it off the public address.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "acceptor.h"
#include "server_state.h"

class MetricsListener {
 public:
  // Opens `endpoint` (port 0: one the system picks); throws when it cannot.
  MetricsListener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                  ServerState& state);
  boost::asio::ip::tcp::endpoint Endpoint() const { return acceptor_.Endpoint(); }
  void Run() { acceptor_.Run(); }

 private:
  Acceptor acceptor_;
};
