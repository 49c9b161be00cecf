/*
 * Applies the server's rules to a request in two stages. ReadHeader works on the raw bytes and is
 * called again as more arrive; StrictRequest then judges the parsed fields. ServedHost is a
 * separate test of the Host value against the names the server goes by.
 */
#include "http_request.h"

#include <algorithm>
#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/beast/core/string.hpp>

namespace beast = boost::beast;
namespace http = beast::http;

namespace {

// A line of the header that begins with a space or a tab continues the one before.
bool FoldsALine(std::string_view header) {
  for (std::size_t at = header.find("\r\n"); at != std::string_view::npos;
       at = header.find("\r\n", at + 2)) {
    // The blank line that ends a header puts a carriage return here, so it does not count as a
    // fold.
    if (at + 2 < header.size() && (header[at + 2] == ' ' || header[at + 2] == '\t')) return true;
  }
  return false;
}

constexpr std::array OnceFields{
    http::field::host,
    http::field::origin,
    http::field::content_length,
    http::field::transfer_encoding,
    http::field::upgrade,
    http::field::sec_websocket_key,
    http::field::sec_websocket_version,
};

bool IsIpAddress(std::string_view text) {
  boost::system::error_code error;
  boost::asio::ip::make_address(std::string(text), error);
  return !error;
}

}  // namespace

HeaderRead ReadHeader(HttpRequestParser& parser, beast::flat_buffer& buffer) {
  if (buffer.size() == 0) return HeaderRead::NeedMore;
  beast::error_code error;
  const auto bytes = buffer.data();
  const std::size_t used = parser.put(bytes, error);
  if (error == http::error::need_more) {
    // Nothing is consumed yet, so the next call sees the header from its first byte. A full buffer
    // has no room for the rest, so waiting would never end.
    return buffer.size() >= buffer.max_size() ? HeaderRead::Refused : HeaderRead::NeedMore;
  }
  if (error) return HeaderRead::Refused;
  // Folds are sought in the raw bytes because the parser joins such lines. Only the used bytes are
  // searched, so a body that starts with a space is not taken for one.
  const bool folded = FoldsALine({static_cast<const char*>(bytes.data()), used});
  buffer.consume(used);
  return folded ? HeaderRead::Refused : HeaderRead::Read;
}

bool StrictRequest(const HttpRequest& request) {
  for (http::field field : OnceFields) {
    if (request.count(field) > 1) return false;
  }
  // Beast writes HTTP/1.1 as 11; a 1.0 request may leave Host out.
  if (request.version() >= 11 && request.count(http::field::host) == 0) return false;
  auto coding = request.find(http::field::transfer_encoding);
  if (coding == request.end()) return true;
  // The whole value is compared, so "gzip, chunked" is refused. A length beside chunked is refused
  // too, as the two could disagree about where the body ends.
  return beast::iequals(coding->value(), "chunked") &&
         request.count(http::field::content_length) == 0;
}

bool ServedHost(std::string_view host, const std::vector<std::string>& names) {
  // Bracketed addresses come first, because their own colons would mislead the search for the port
  // below.
  if (host.starts_with('[')) {
    const std::size_t end = host.find(']');
    return end != std::string_view::npos && IsIpAddress(host.substr(1, end - 1));
  }
  // "localhost:8080" has its last colon at 9, which leaves "localhost". Without a colon rfind
  // gives npos, and min keeps the whole text.
  const beast::string_view name(host.data(), std::min(host.size(), host.rfind(':')));
  if (name.empty()) return false;
  if (IsIpAddress({name.data(), name.size()}) || beast::iequals(name, "localhost")) return true;
  return std::any_of(names.begin(), names.end(),
                     [name](const std::string& each) { return beast::iequals(each, name); });
}
