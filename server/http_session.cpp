/*
 * Serves one TCP connection: it reads a request, answers it and reads the next while keep-alive
 * holds, or hands the socket to a RoomSession on an upgrade. Control goes from Read through
 * ReadOn, and ReadBody if needed, to OnRequest, which sends one response; Written then leads back
 * to Read. One read or write is under way at a time, so parser_ and buffer_ belong to one step.
 * Each callback holds a shared pointer to the session, so it must be owned by one before Run, and
 * it ends once no callback is left.
 */
#include "http_session.h"

#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <utility>

#include "forwarded_address.h"
#include "health.h"
#include "ice_servers.h"
#include "room_session.h"
#include "server_limits.h"
#include "site_validators.h"

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// The path of a target, without its query.
std::string_view PathOf(beast::string_view target) {
  std::string_view path(target.data(), target.size());
  // Without a '?' find gives npos, and substr then takes the whole target.
  return path.substr(0, path.find('?'));
}

// A page may open a room only from this server's own pages; a program sends no Origin at all.
bool SameOrigin(const HttpRequest& request) {
  auto origin = request.find(http::field::origin);
  if (origin == request.end()) return true;
  std::string host(request[http::field::host]);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (beast::iequals(origin->value(), std::string(scheme) + host)) return true;
  }
  return false;
}

http::response<http::string_body> Plain(const HttpRequest& request, http::status status,
                                        std::string_view text) {
  http::response<http::string_body> response{status, request.version()};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.keep_alive(request.keep_alive());
  if (request.method() != http::verb::head) response.body() = std::string(text) + "\n";
  response.prepare_payload();
  // HEAD must announce the length GET would send. This comes after prepare_payload, which has just
  // set the length of the empty body; the 1 is the newline, so "ok" gives 3.
  if (request.method() == http::verb::head) response.content_length(text.size() + 1);
  return response;
}

// Shared by the full file, its HEAD and the 304, so a client sees the same headers whichever it
// gets. The caller sets the length, which differs among them.
template <class Response>
void FileHeaders(Response& response, const HttpRequest& request, const SiteFile& file,
                 const std::optional<std::string>& tag) {
  response.set(http::field::content_type, std::string(file.Type));
  if (file.Gzipped) response.set(http::field::content_encoding, "gzip");
  // Sent with the unzipped file as well, or a shared cache could give one client's form to another
  // that asked for a different one.
  response.set(http::field::vary, "Accept-Encoding");
  response.set(http::field::cache_control,
               std::string(CacheControlFor(file.Path.filename().string())));
  if (tag) response.set(http::field::etag, *tag);
  response.set("X-Content-Type-Options", "nosniff");
  response.keep_alive(request.keep_alive());
}

// The server itself out of descriptors (or the system out of open files): the file is there.
bool OutOfFiles(const beast::error_code& error) {
  return error == boost::system::errc::too_many_files_open ||
         error == boost::system::errc::too_many_files_open_in_system;
}

// A response and what writes it piece by piece.
template <class Response>
struct Sending {
  // Writer keeps a reference to Message, so Message must be declared, and thus built, first, and
  // the object must not be moved afterwards.
  explicit Sending(Response response) : Message(std::move(response)), Writer(Message) {}
  Response Message;
  http::response_serializer<typename Response::body_type> Writer;
};

}  // namespace

// Members are initialised in the order the class declares them, and counted_ reads proxied_ and
// address_, so both must be declared before it. A proxy's connection is counted under a key of its
// own, apart from the plain address. The buffer is twice the header limit, so the parser refuses a
// header that is too long before the buffer fills.
HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, ServerState& state,
                         const boost::asio::ip::address& peer, std::string address)
    : stream_(std::move(socket)),
      state_(state),
      peer_(peer),
      address_(std::move(address)),
      proxied_(TrustedProxy(peer, state.TrustedProxies)),
      counted_(state, proxied_ ? "proxy " + address_ : address_),
      buffer_(2 * limits::RequestHeaderBytes) {}

void HttpSession::Run() {
  Read();
}

void HttpSession::Read() {
  // A parser reads one message, so each request gets a new one. The buffer is kept, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(limits::RequestHeaderBytes);
  // From the first byte to the last, however slowly they come: a connection kept alive waits
  // as long for its next request.
  stream_.expires_after(limits::RequestWithin);
  ReadOn();
}

void HttpSession::ReadOn() {
  // Parsing comes before reading: a request left in the buffer by the last read is answered
  // without waiting for the socket. An empty buffer counts as NeedMore.
  switch (ReadHeader(*parser_, buffer_)) {
    case HeaderRead::Refused:
      return RefuseBadRequest();
    case HeaderRead::Read:
      // A request without a body is done with its header.
      if (parser_->is_done()) return OnRequest(parser_->release());
      return ReadBody();
    case HeaderRead::NeedMore:
      break;
  }
  // A full buffer was refused above, so there is room here; a read into no room would finish at
  // once and get nowhere.
  stream_.async_read_some(buffer_.prepare(buffer_.max_size() - buffer_.size()),
                          [self = shared_from_this()](beast::error_code error, std::size_t size) {
                            if (error == boost::asio::error::eof) {
                              self->stream_.socket().shutdown(
                                  boost::asio::ip::tcp::socket::shutdown_send, error);
                            }
                            if (error) return;  // a deadline passed closed it already
                            self->buffer_.commit(size);
                            self->ReadOn();
                          });
}

// The parser's body type is empty, so this succeeds only when the body turns out to hold nothing,
// such as a chunked one with just its last chunk. Body bytes are an error, and the request is
// answered 400.
void HttpSession::ReadBody() {
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](beast::error_code error, std::size_t) {
                     // The stream closes its socket when its deadline passes, so no answer could
                     // be sent.
                     if (error == beast::error::timeout) return;
                     if (error) return self->RefuseBadRequest();
                     self->OnRequest(self->parser_->release());
                   });
}

void HttpSession::SendIce(const HttpRequest& request) {
  const beast::string_view target = request.target();
  const beast::string_view authorization = request[http::field::authorization];
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The target and the authorization are views into the request, so it must stay alive through
  // this call. A missing Authorization field gives an empty view. The time is passed in whole
  // seconds since the Unix epoch.
  IceAnswer answer = AnswerIce(state_, {target.data(), target.size()},
                               {authorization.data(), authorization.size()},
                               std::chrono::duration_cast<std::chrono::seconds>(now).count());
  if (answer.Status != http::status::ok) return Send(Plain(request, answer.Status, answer.Body));
  http::response<http::string_body> response{http::status::ok, request.version()};
  response.set(http::field::content_type, "application/json");
  // Credentials are the seat's own, and expire: no cache may keep them.
  response.set(http::field::cache_control, "no-store");
  response.keep_alive(request.keep_alive());
  response.body() = std::move(answer.Body);
  response.prepare_payload();
  Send(std::move(response));
}

void HttpSession::RefuseBadRequest() {
  // The real request may be only half parsed, so a blank one stands in to build the answer from.
  // The connection is not kept, since where the next request would begin in the bytes is unknown.
  HttpRequest bad;
  bad.version(11);
  auto response = Plain(bad, http::status::bad_request, "bad request");
  response.keep_alive(false);
  Send(std::move(response));
}

// The order matters: malformed requests go first, then the member is settled, then upgrades, the
// fixed paths and last the site's files. Each way out sends one response or gives the socket away;
// doing both, or neither, would break the chain back to Read.
void HttpSession::OnRequest(HttpRequest request) {
  if (!StrictRequest(request)) return RefuseBadRequest();
  // A view into the request's target, valid only while the request is neither moved nor changed.
  std::string_view path = PathOf(request.target());
  // A proxy's own health check names no member.
  const auto member = path == HealthPath
                          ? std::optional(address_)
                          : ForwardedAddressKey(peer_, state_.TrustedProxies, request);
  // A trusted proxy that names no readable member leaves nobody to count the request against.
  if (!member) return RefuseBadRequest();
  if (beast::websocket::is_upgrade(request)) {
    if (path != RoomsPath) return Send(Plain(request, http::status::not_found, "not found"));
    return OnUpgrade(request, *member);
  }
  if (path == RoomsPath) {
    auto response = Plain(request, http::status::upgrade_required, "WebSocket only");
    response.set(http::field::upgrade, "websocket");
    return Send(std::move(response));
  }
  // A load balancer's check on the players' own port.
  if (path == HealthPath) {
    // Answered before the method is looked at, so a HEAD check gets the same status as a GET.
    const Health health = HealthOf(state_);
    return Send(Plain(request, health.Status, health.Text));
  }
  // Only GET is taken here; any other method goes on to the rules for files below.
  if (path == IcePath && request.method() == http::verb::get) return SendIce(request);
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
  // Opened before the 304 and HEAD answers, so a file that cannot be opened gives 404 for them
  // too, and HEAD can tell its size.
  if (file) body.open(file->Path.c_str(), beast::file_mode::scan, error);
  // A 404 would say the page does not exist, while this shortage may pass, so the client is told
  // to retry after a second.
  if (file && OutOfFiles(error)) {
    auto response = Plain(request, http::status::service_unavailable, "busy, try again");
    response.set(http::field::retry_after, "1");
    return Send(std::move(response));
  }
  if (!file || error) return Send(Plain(request, http::status::not_found, "not found"));
  const auto tag = EntityTag(file->Path, file->Gzipped);
  beast::string_view known = request[http::field::if_none_match];
  // Without a tag there is nothing to compare, so the file is sent whole.
  if (tag && NoneMatchHolds({known.data(), known.size()}, *tag)) {
    http::response<http::empty_body> response{http::status::not_modified, request.version()};
    FileHeaders(response, request, *file, tag);
    return Send(std::move(response));
  }
  if (head) {
    http::response<http::empty_body> response{http::status::ok, request.version()};
    FileHeaders(response, request, *file, tag);
    response.content_length(body.size());
    return Send(std::move(response));
  }
  // The size is read before the body is moved into the response, as the moved-from body no longer
  // has the open file.
  std::uint64_t size = body.size();
  http::response<http::file_body> response{std::piecewise_construct,
                                           std::make_tuple(std::move(body)),
                                           std::make_tuple(http::status::ok, request.version())};
  FileHeaders(response, request, *file, tag);
  response.content_length(size);
  Send(std::move(response));
}

void HttpSession::OnUpgrade(const HttpRequest& request, const std::string& member) {
  beast::string_view host = request[http::field::host];
  // Checked before the Origin: a page whose name was turned to this server's address sends
  // its own name as both, which agree.
  if (!ServedHost({host.data(), host.size()}, state_.HostNames)) {
    return Send(Plain(request, http::status::misdirected_request, "not this server's name"));
  }
  if (!SameOrigin(request)) return Send(Plain(request, http::status::forbidden, "forbidden"));
  // A member behind a proxy is held to the cap the listener holds the others to.
  const auto from = state_.ConnectionsFrom.find(member);
  if (proxied_ && from != state_.ConnectionsFrom.end() &&
      from->second >= limits::ConnectionsPerAddress) {
    auto response = Plain(request, http::status::too_many_requests, "too many connections");
    response.keep_alive(false);
    return Send(std::move(response));
  }
  // What the member sent after its upgrade is the start of its WebSocket.
  std::make_shared<RoomSession>(stream_.release_socket(), state_, member)->Run(request, buffer_);
}

// The response moves into a shared Sending, because writing goes on after this call returns and
// the serializer refers to the message until its last byte.
template <class Response>
void HttpSession::Send(Response response) {
  WriteOn(std::make_shared<Sending<Response>>(std::move(response)));
}

// Each piece of the response has its own deadline: a slow reader gets all of it.
template <class Writing>
void HttpSession::WriteOn(std::shared_ptr<Writing> sending) {
  // The deadline is set anew for each piece, so it limits a stall and not the whole transfer: a
  // large file may take many times WriteProgress as long as each piece gets through within it.
  stream_.expires_after(limits::WriteProgress);
  http::async_write_some(
      stream_, sending->Writer,
      [self = shared_from_this(), sending](beast::error_code error, std::size_t) {
        // Holding sending in the callback keeps the message and the writer's position alive from
        // one piece to the next.
        if (!error && !sending->Writer.is_done()) return self->WriteOn(sending);
        self->Written(sending->Message.keep_alive(), error);
      });
}

void HttpSession::Written(bool keepAlive, beast::error_code error) {
  // No read follows on this way, so the session goes with its last callback. Shutting down the
  // sending side tells the client that the answer is complete.
  if (error || !keepAlive) {
    stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, error);
    return;
  }
  // Only reached once the whole response is written, so requests sent back to back are answered in
  // order, each with a fresh read deadline.
  Read();
}
