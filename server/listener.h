#pragma once
// Accepts connections on one address and hands each to an HttpSession.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server_state.h"

class Listener {
 public:
  // Opens `endpoint` (port 0: one the system picks); throws when it cannot.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
           ServerState& state);
  boost::asio::ip::tcp::endpoint Endpoint() const { return acceptor_.local_endpoint(); }
  void Run();

 private:
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  ServerState& state_;
};
