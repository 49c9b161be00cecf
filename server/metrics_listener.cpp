/*
 * Serves metrics and health over HTTP, one request per connection. The listener's acceptor hands
 * each socket to a new session, which reads a request, picks an answer by method and path, writes
 * it and shuts down its sending side. No list of sessions is kept: the pending handler's shared
 * pointer keeps each one alive.
 */
#include "metrics_listener.h"

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <memory>

#include "health.h"
#include "metrics.h"
#include "server_limits.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// One request and its answer, then the connection ends.
class MetricsSession : public std::enable_shared_from_this<MetricsSession> {
 public:
  MetricsSession(boost::asio::ip::tcp::socket socket, ServerState& state)
      : stream_(std::move(socket)), state_(state) {}

  void Run() {
    parser_.header_limit(limits::RequestHeaderBytes);
    // Set once and not renewed, so this one deadline covers both reading the request and writing
    // the answer.
    stream_.expires_after(limits::Handshake);
    http::async_read(stream_, buffer_, parser_,
                     [self = shared_from_this()](beast::error_code error, std::size_t) {
                       // On an error, such as a timeout or an oversized header, no further
                       // operation starts, so the last pointer goes and the socket closes
                       // unanswered.
                       if (!error) self->Answer(self->parser_.get());
                     });
  }

 private:
  void Answer(const http::request<http::empty_body>& request) {
    std::string_view target(request.target().data(), request.target().size());
    // Drops the query: "/health?x=1" becomes "/health". Without a "?" find gives npos and substr
    // keeps everything.
    target = target.substr(0, target.find('?'));
    response_.version(request.version());
    response_.keep_alive(false);
    response_.set(http::field::content_type, "text/plain; charset=utf-8");
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
      response_.result(http::status::method_not_allowed);
      response_.set(http::field::allow, "GET, HEAD");
    } else if (target == "/metrics") {
      response_.result(http::status::ok);
      response_.set(http::field::content_type, MetricsType);
      response_.body() = MetricsText(state_);
    } else if (target == HealthPath) {
      const Health health = HealthOf(state_);
      response_.result(health.Status);
      response_.body() = std::string(health.Text) + "\n";
    } else {
      response_.result(http::status::not_found);
      response_.body() = "not found\n";
    }
    // Sets Content-Length from the body, so it must run before HEAD empties it: HEAD then reports
    // the length GET would have.
    response_.prepare_payload();
    if (request.method() == http::verb::head) response_.body().clear();
    http::async_write(
        stream_, response_, [self = shared_from_this()](beast::error_code error, std::size_t) {
          self->stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
        });
  }

  beast::tcp_stream stream_;
  ServerState& state_;
  beast::flat_buffer buffer_;
  http::request_parser<http::empty_body> parser_;
  // A member, since async_write needs the response to live until its handler runs.
  http::response<http::string_body> response_;
};

}  // namespace

// Sessions hold `state` by reference, so it must outlive them. They are made by make_shared
// because Run calls shared_from_this.
MetricsListener::MetricsListener(boost::asio::io_context& io,
                                 const boost::asio::ip::tcp::endpoint& endpoint, ServerState& state)
    : acceptor_(io, endpoint, [&state](boost::asio::ip::tcp::socket socket) {
        std::make_shared<MetricsSession>(std::move(socket), state)->Run();
      }) {}
