/*
 * Runs one input through the server's reading of a request, all in memory. CheckHttpRequest copies
 * the bytes into a bounded buffer, has ReadHeader take the header and checks that what is left
 * over is the input's own. Only a strict upgrade for a served host goes on to CheckWebSocket, with
 * the parsed request and those leftover bytes. Input turned away on the way gives an empty string,
 * for a refusal breaks no rule.
 */
#include "fuzz/http_fuzz_check.h"

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <exception>
#include <string_view>

#include "http_request.h"
#include "rooms/room_messages.h"
#include "server_limits.h"

namespace beast = boost::beast;

namespace {

// Reads the member's messages from what came after its upgrade, as the server would, until
// they end; each text message read as a member's request.
std::string CheckWebSocket(const HttpRequest& request, std::string_view after) {
  boost::asio::io_context io;
  beast::test::stream server(io);
  beast::test::stream client(io);
  server.connect(client);
  server.append({after.data(), after.size()});
  beast::websocket::stream<beast::test::stream&> socket(server);
  socket.read_message_max(MaxPeerMessageBytes);
  beast::error_code error;
  // The handshake uses the request already parsed, so the stream holds only what followed the
  // header.
  socket.accept(request, error);
  if (error) return {};
  // Nothing more comes than the input held.
  client.close();
  beast::flat_buffer message;
  while (true) {
    socket.read(message, error);
    if (error) return {};
    if (message.size() > MaxPeerMessageBytes) return "a WebSocket message over the limit was read";
    if (socket.got_text()) ParseRoomRequest(beast::buffers_to_string(message.data()));
    // Without this the buffer would keep the old messages, and the size check above would measure
    // their sum.
    message.consume(message.size());
  }
}

}  // namespace

std::string CheckHttpRequest(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    HttpRequestParser parser;
    parser.header_limit(limits::RequestHeaderBytes);
    beast::flat_buffer buffer(2 * limits::RequestHeaderBytes);
    // prepare throws when asked for more than max_size, and the catch below would report that as a
    // broken rule, so longer input is cut here.
    const std::size_t taken = std::min(input.size(), buffer.max_size());
    buffer.commit(
        boost::asio::buffer_copy(buffer.prepare(taken), boost::asio::buffer(input.data(), taken)));
    const HeaderRead read = ReadHeader(parser, buffer);
    if (read != HeaderRead::Read) return {};
    if (!parser.is_header_done()) return "a header was taken before it was whole";
    const std::string_view rest(static_cast<const char*>(buffer.data().data()), buffer.size());
    // Counted back from what was taken, not from the input's end: of 100 bytes taken with a
    // 60-byte header, the 40 left must equal the input from byte 60 on.
    if (input.substr(taken - rest.size(), rest.size()) != rest) {
      return "what came after the header is not the input's end";
    }
    if (!parser.is_done()) return {};  // a body, which the server reads with Beast alone
    HttpRequest request = parser.release();
    if (!StrictRequest(request) || !beast::websocket::is_upgrade(request)) return {};
    const beast::string_view host = request[boost::beast::http::field::host];
    if (!ServedHost({host.data(), host.size()}, {})) return {};
    return CheckWebSocket(request, rest);
  } catch (const std::exception& thrown) {
    return std::string("an exception left the reader: ") + thrown.what();
  }
}
