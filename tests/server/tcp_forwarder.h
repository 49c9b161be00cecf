#pragma once
// A TCP forwarder between a test's member and the server: every connection made to it is
// carried to the server byte for byte, until the test cuts them all, as a network that breaks
// does (no WebSocket close reaches either end). Its own thread does the network.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class TcpForwarder {
 public:
  // Listens on a free port of 127.0.0.1 and carries what comes to 127.0.0.1:`to`.
  explicit TcpForwarder(std::uint16_t to);
  ~TcpForwarder();
  TcpForwarder(const TcpForwarder&) = delete;
  TcpForwarder& operator=(const TcpForwarder&) = delete;

  std::uint16_t Port() const { return port_; }
  // Ends every connection through it; with `listening` false it refuses new ones from now on.
  void Cut(bool listening);

  struct Pair;

 private:
  void Accept();

  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_{
      io_.get_executor()};
  boost::asio::ip::tcp::acceptor acceptor_{io_};
  boost::asio::ip::tcp::endpoint to_;
  std::uint16_t port_ = 0;
  std::vector<std::weak_ptr<Pair>> pairs_;  // the network thread's
  std::thread thread_;
};
