#pragma once
// A member's WebSocket to orvan-server, over plain TCP or over TLS (a site's HAProxy ends TLS
// in front of the servers): the connection's code asks for the same steps either way.
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream_base.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

// Where a test's own certificate authority is read from, beside the system's store.
inline constexpr const char* CaFileVariable = "ORVAN_CA_FILE";

class RoomStream {
 public:
  using Done = std::function<void(boost::beast::error_code)>;
  using Moved = std::function<void(boost::beast::error_code, std::size_t)>;

  // Over TLS when `secure`: the server's certificate is checked against the system's store
  // (and ORVAN_CA_FILE where set) for `host`, its name or IP address.
  static std::unique_ptr<RoomStream> Make(boost::asio::io_context& io, bool secure,
                                          const std::string& host);
  virtual ~RoomStream() = default;

  virtual boost::beast::tcp_stream& Tcp() = 0;
  // Once connected: TLS's handshake where there is one, then the WebSocket's upgrade for
  // `hostField` and `target`, each within `timeout`.
  virtual void Handshake(const std::string& hostField, const std::string& target,
                         std::chrono::milliseconds timeout, Done done) = 0;
  virtual void Read(boost::beast::flat_buffer& buffer, Moved done) = 0;
  virtual void Write(boost::asio::const_buffer bytes, Moved done) = 0;
  virtual void Close(Done done) = 0;
  // The next writes' kind, and the last read's.
  virtual void Text(bool text) = 0;
  virtual bool GotText() const = 0;
};
