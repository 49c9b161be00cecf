#pragma once
// One HTTP connection: files of the page's folder for GET and HEAD, and the way into the rooms,
// a WebSocket upgrade at /rooms.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <memory>
#include <optional>
#include <string>

#include "http_request.h"
#include "server_state.h"

// Where the rooms are entered.
inline constexpr std::string_view RoomsPath = "/rooms";

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // `address` is the AddressKey of `peer`, the client (or a proxy) at the socket's other end.
  HttpSession(boost::asio::ip::tcp::socket socket, ServerState& state,
              const boost::asio::ip::address& peer, std::string address);
  void Run();

 private:
  // Starts the next request.
  void Read();
  // Reads on until the request's header is whole.
  void ReadOn();
  // The rest of a request that has a body (which can only be empty here).
  void ReadBody();
  void OnRequest(HttpRequest request);
  // `member` is the AddressKey the room counts the member by.
  void OnUpgrade(const HttpRequest& request, const std::string& member);
  // A request that does not parse gets its answer, then the door.
  void RefuseBadRequest();
  // The ICE servers a seated page asks for (ice_servers.h).
  void SendIce(const HttpRequest& request);
  template <class Response>
  void Send(Response response);
  template <class Writing>
  void WriteOn(std::shared_ptr<Writing> sending);
  void Written(bool keepAlive, boost::beast::error_code error);

  boost::beast::tcp_stream stream_;
  ServerState& state_;
  boost::asio::ip::address peer_;
  std::string address_;
  // A trusted proxy's connections are counted apart from the members it names, whose own
  // address may be the proxy's too (on one machine).
  bool proxied_;
  ConnectionCount counted_;
  // Room for a whole header and a little of what a client sends after it.
  boost::beast::flat_buffer buffer_;
  std::optional<HttpRequestParser> parser_;
};
