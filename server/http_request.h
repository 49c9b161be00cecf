#pragma once
// How the server reads an HTTP request. Beast's parser reads it; these are the server's own
// stricter rules on what it read, so that no two readers of one request (a proxy in front, the
// server) can take it differently, and a page reached by another name is not let in.
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <string>
#include <string_view>
#include <vector>

using HttpRequest = boost::beast::http::request<boost::beast::http::empty_body>;
using HttpRequestParser = boost::beast::http::request_parser<boost::beast::http::empty_body>;

enum class HeaderRead { NeedMore, Read, Refused };

// Hands `parser` what `buffer` holds. Once the header is whole its bytes are taken out of
// `buffer` (whatever came after it stays) and it is Read; it is Refused when it does not parse,
// does not fit `buffer`, or folds a line (an obsolete form two readers may take apart).
HeaderRead ReadHeader(HttpRequestParser& parser, boost::beast::flat_buffer& buffer);

// False for a request answered 400 although it parsed: a field the server reads (Host, Origin,
// the body's length or coding, the WebSocket's own) given twice, no Host in HTTP/1.1, or a
// transfer coding other than chunked alone.
bool StrictRequest(const HttpRequest& request);

// True when `host`, a Host field's value, names this server: an IP address, localhost, or one of
// `names` (any port). A page a DNS name was turned to this server under names another host.
bool ServedHost(std::string_view host, const std::vector<std::string>& names);
