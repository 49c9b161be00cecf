#pragma once
// The players' port: hands each connection to an HttpSession, within the connection limits.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "acceptor.h"
#include "server_state.h"

class Listener {
 public:
  // Opens `endpoint` (port 0: one the system picks); throws when it cannot.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
           ServerState& state);
  boost::asio::ip::tcp::endpoint Endpoint() const { return acceptor_.Endpoint(); }
  void Run() { acceptor_.Run(); }

 private:
  void Take(boost::asio::ip::tcp::socket socket);

  ServerState& state_;
  Acceptor acceptor_;
};
