#include "listener.h"

#include <memory>
#include <string>

#include "address_key.h"
#include "forwarded_address.h"
#include "http_session.h"
#include "server_limits.h"

Listener::Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                   ServerState& state)
    : acceptor_(io), retry_(io), state_(state) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(boost::asio::socket_base::max_listen_connections);
}

void Listener::Run() {
  acceptor_.async_accept([this](boost::system::error_code error,
                                boost::asio::ip::tcp::socket socket) {
    if (error == boost::asio::error::operation_aborted) return;
    if (error) {
      // Out of descriptors, say: try again a little later rather than spin.
      retry_.expires_after(std::chrono::milliseconds(100));
      retry_.async_wait([this](boost::system::error_code) { Run(); });
      return;
    }
    // Past a limit a connection is closed at once, before it costs anything more.
    boost::system::error_code failed;
    const auto peer = socket.remote_endpoint(failed);
    if (!failed && state_.Connections < limits::Connections) {
      std::string address = AddressKey(peer.address());
      auto from = state_.ConnectionsFrom.find(address);
      // A trusted proxy's connections are counted by the member each stands for, once its
      // request names it (http_session).
      if (from == state_.ConnectionsFrom.end() || from->second < limits::ConnectionsPerAddress ||
          TrustedProxy(peer.address(), state_.TrustedProxies)) {
        // One small message a tick each way: none may wait for the next to fill a packet.
        socket.set_option(boost::asio::ip::tcp::no_delay(true), failed);
        std::make_shared<HttpSession>(std::move(socket), state_, peer.address(), std::move(address))
            ->Run();
      }
    }
    Run();
  });
}
