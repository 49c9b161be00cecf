#pragma once
// Accepts connections on one address and hands each socket to a handler, for the players' port
// and the operator's address alike.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>

class Acceptor {
 public:
  using Handler = std::function<void(boost::asio::ip::tcp::socket)>;
  // Opens `endpoint` (port 0: one the system picks); throws when it cannot.
  Acceptor(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
           Handler handler);
  boost::asio::ip::tcp::endpoint Endpoint() const { return acceptor_.local_endpoint(); }
  void Run();

 private:
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer retry_;
  Handler handler_;
};
