#include "listener.h"

#include <memory>
#include <string>

#include "address_key.h"
#include "forwarded_address.h"
#include "http_session.h"
#include "server_limits.h"

Listener::Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                   ServerState& state)
    : state_(state), acceptor_(io, endpoint, [this](boost::asio::ip::tcp::socket socket) {
        Take(std::move(socket));
      }) {}

void Listener::Take(boost::asio::ip::tcp::socket socket) {
  // Past a limit a connection is closed at once, before it costs anything more.
  boost::system::error_code failed;
  const auto peer = socket.remote_endpoint(failed);
  if (failed || state_.Connections >= limits::Connections) return;
  std::string address = AddressKey(peer.address());
  auto from = state_.ConnectionsFrom.find(address);
  // A trusted proxy's connections are counted by the member each stands for, once its request
  // names it (http_session).
  if (from != state_.ConnectionsFrom.end() && from->second >= limits::ConnectionsPerAddress &&
      !TrustedProxy(peer.address(), state_.TrustedProxies)) {
    return;
  }
  // One small message a tick each way: none may wait for the next to fill a packet.
  socket.set_option(boost::asio::ip::tcp::no_delay(true), failed);
  std::make_shared<HttpSession>(std::move(socket), state_, peer.address(), std::move(address))
      ->Run();
}
