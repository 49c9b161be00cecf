#pragma once
// One HTTP connection: files of the page's folder for GET and HEAD, and the way into the rooms,
// a WebSocket upgrade at /rooms.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <memory>
#include <optional>
#include <string>

#include "server_state.h"

// Where the rooms are entered.
inline constexpr std::string_view RoomsPath = "/rooms";

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, ServerState& state);
  void Run();

 private:
  using Request = boost::beast::http::request<boost::beast::http::empty_body>;

  void Read();
  void OnRequest(Request request);
  template <class Response>
  void Send(Response response);

  boost::beast::tcp_stream stream_;
  ServerState& state_;
  ConnectionCount counted_;
  std::string address_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::empty_body>> parser_;
};
