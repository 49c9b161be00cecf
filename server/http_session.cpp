#include "http_session.h"

#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <utility>

#include "health.h"
#include "room_session.h"
#include "server_limits.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The path of a target, without its query.
std::string_view PathOf(beast::string_view target) {
  std::string_view path(target.data(), target.size());
  return path.substr(0, path.find('?'));
}

// A page may open a room only from this server's own pages; a program sends no Origin at all.
template <class Request>
bool SameOrigin(const Request& request) {
  auto origin = request.find(http::field::origin);
  if (origin == request.end()) return true;
  std::string host(request[http::field::host]);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (beast::iequals(origin->value(), std::string(scheme) + host)) return true;
  }
  return false;
}

template <class Request>
http::response<http::string_body> Plain(const Request& request, http::status status,
                                        std::string_view text) {
  http::response<http::string_body> response{status, request.version()};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(request.keep_alive());
  if (request.method() != http::verb::head) response.body() = std::string(text) + "\n";
  response.prepare_payload();
  if (request.method() == http::verb::head) response.content_length(text.size() + 1);
  return response;
}

template <class Response, class Request>
void FileHeaders(Response& response, const Request& request, const SiteFile& file) {
  response.set(http::field::content_type, std::string(file.Type));
  if (file.Gzipped) response.set(http::field::content_encoding, "gzip");
  response.set(http::field::vary, "Accept-Encoding");
  response.set("X-Content-Type-Options", "nosniff");
  response.keep_alive(request.keep_alive());
}

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, ServerState& state)
    : stream_(std::move(socket)), state_(state), counted_(state) {
  beast::error_code error;
  auto peer = stream_.socket().remote_endpoint(error);
  if (!error) address_ = peer.address().to_string();
}

void HttpSession::Run() {
  Read();
}

void HttpSession::Read() {
  parser_.emplace();
  parser_->header_limit(limits::RequestHeaderBytes);
  stream_.expires_after(limits::Handshake);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     if (error) {
                       if (error == http::error::end_of_stream) {
                         self->stream_.socket().shutdown(
                             boost::asio::ip::tcp::socket::shutdown_send, error);
                       } else if (error != beast::error::timeout) {
                         // A request that does not parse gets its answer, then the door.
                         Request bad;
                         bad.version(11);
                         auto response = Plain(bad, http::status::bad_request, "bad request");
                         response.keep_alive(false);
                         self->Send(std::move(response));
                       }
                       return;
                     }
                     self->OnRequest(self->parser_->release());
                   });
}

void HttpSession::OnRequest(Request request) {
  std::string_view path = PathOf(request.target());
  if (beast::websocket::is_upgrade(request)) {
    if (path != RoomsPath) return Send(Plain(request, http::status::not_found, "not found"));
    if (!SameOrigin(request)) return Send(Plain(request, http::status::forbidden, "forbidden"));
    std::make_shared<RoomSession>(stream_.release_socket(), state_, address_)->Run(request);
    return;
  }
  if (path == RoomsPath) {
    auto response = Plain(request, http::status::upgrade_required, "WebSocket only");
    response.set(http::field::upgrade, "websocket");
    return Send(std::move(response));
  }
  // A load balancer's check on the players' own port.
  if (path == HealthPath) {
    const Health health = HealthOf(state_);
    return Send(Plain(request, health.Status, health.Text));
  }
  bool head = request.method() == http::verb::head;
  if (!head && request.method() != http::verb::get) {
    auto response = Plain(request, http::status::method_not_allowed, "method not allowed");
    response.set(http::field::allow, "GET, HEAD");
    return Send(std::move(response));
  }
  beast::string_view accepted = request[http::field::accept_encoding];
  auto file = state_.Site.Find(path, AcceptsGzip({accepted.data(), accepted.size()}));
  http::file_body::value_type body;
  beast::error_code error;
  if (file) body.open(file->Path.c_str(), beast::file_mode::scan, error);
  if (!file || error) return Send(Plain(request, http::status::not_found, "not found"));
  if (head) {
    http::response<http::empty_body> response{http::status::ok, request.version()};
    FileHeaders(response, request, *file);
    response.content_length(body.size());
    return Send(std::move(response));
  }
  std::uint64_t size = body.size();
  http::response<http::file_body> response{std::piecewise_construct,
                                           std::make_tuple(std::move(body)),
                                           std::make_tuple(http::status::ok, request.version())};
  FileHeaders(response, request, *file);
  response.content_length(size);
  Send(std::move(response));
}

template <class Response>
void HttpSession::Send(Response response) {
  auto kept = std::make_shared<Response>(std::move(response));
  stream_.expires_after(limits::Handshake);
  http::async_write(
      stream_, *kept, [self = shared_from_this(), kept](beast::error_code error, std::size_t) {
        if (error || !kept->keep_alive()) {
          self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
          return;
        }
        self->Read();
      });
}
