/*
 * Listens from construction on, then accepts one connection at a time: each finished accept starts
 * the next, after a 100 ms wait when it failed. The callbacks hold a bare this, so the object must
 * outlive them.
 */
#include "acceptor.h"

#include <chrono>
#include <utility>

Acceptor::Acceptor(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                   Handler handler)
    : acceptor_(io), retry_(io), handler_(std::move(handler)) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(boost::asio::socket_base::max_listen_connections);
}

void Acceptor::Run() {
  acceptor_.async_accept(
      [this](boost::system::error_code error, boost::asio::ip::tcp::socket socket) {
        // Closing the acceptor ends its pending accept with this error, so the loop stops here
        // instead of arming the timer.
        if (error == boost::asio::error::operation_aborted) return;
        if (error) {
          // Out of descriptors, say: try again a little later rather than spin.
          retry_.expires_after(std::chrono::milliseconds(100));
          retry_.async_wait([this](boost::system::error_code) { Run(); });
          return;
        }
        handler_(std::move(socket));
        Run();
      });
}
