/*
 * Carries one WebSocket over plain TCP or TLS, through a single template whose TLS steps are
 * compiled in for the secure kind alone. The expected host is set at construction, because the
 * certificate is checked during the handshake. A caller connects Tcp() first, then calls
 * Handshake, and reads or writes once its callback reports success. A failed certificate check
 * comes back through that same callback, as an error code with a readable message.
 */
#include "room_client/room_stream.h"

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <cstdlib>
#include <type_traits>
#include <variant>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Why a TLS handshake failed, in words a player can act on; the connection's Closed event and
// Open's problem carry the message.
enum class TlsProblem { Untrusted = 1, OtherName, Expired, CaFileUnread };

class TlsProblemCategory : public boost::system::error_category {
 public:
  const char* name() const noexcept override { return "orvan-tls"; }
  std::string message(int value) const override {
    switch (static_cast<TlsProblem>(value)) {
      case TlsProblem::Untrusted:
        return "the server's certificate is not signed by an authority this machine trusts";
      case TlsProblem::OtherName:
        return "the server's certificate is for another name";
      case TlsProblem::Expired:
        return "the server's certificate has expired or is not valid yet";
      case TlsProblem::CaFileUnread:
        return std::string("the certificate file ") + CaFileVariable + " names does not read";
    }
    return "TLS failed";
  }
};

// An error_code keeps a pointer to its category, so the category is static and outlives the codes
// made here. The enum starts at 1 because a value of 0 would test as success.
beast::error_code Problem(TlsProblem problem) {
  static const TlsProblemCategory category;
  return {static_cast<int>(problem), category};
}

// What a connection over TLS trusts: the system's store, and a test's own authority where
// ORVAN_CA_FILE names one (read at each connection, so a test may change it).
struct TlsContext {
  TlsContext() {
    Context.set_options(asio::ssl::context::no_sslv2 | asio::ssl::context::no_sslv3 |
                        asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1);
    // A system store that fails to load is not reported here; the handshake then fails for want of
    // a trusted authority.
    beast::error_code ignored;
    Context.set_default_verify_paths(ignored);
    if (const char* file = std::getenv(CaFileVariable); file && *file) {
      beast::error_code error;
      Context.load_verify_file(file, error);
      // The constructor has no callback to report through, so the failure waits here until
      // Handshake is called. An unset or empty variable leaves this true.
      CaRead = !error;
    }
    // Without this a client handshake would succeed with any certificate.
    Context.set_verify_mode(asio::ssl::verify_peer);
  }
  asio::ssl::context Context{asio::ssl::context::tls_client};
  bool CaRead = true;
};

// What a failed handshake means for the player: the certificate's own fault where OpenSSL's
// check found one, else the error as it came.
beast::error_code Explained(const beast::error_code& error, SSL* ssl) {
  // A timeout or a reset comes from another category and says nothing about the certificate, so it
  // passes through unchanged.
  if (error.category() != asio::error::get_ssl_category()) return error;
  switch (SSL_get_verify_result(ssl)) {
    case X509_V_OK:
      return error;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
      return Problem(TlsProblem::OtherName);
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
      return Problem(TlsProblem::Expired);
    default:
      return Problem(TlsProblem::Untrusted);
  }
}

template <class Next>
class WebSocketOver : public RoomStream {
 public:
  static constexpr bool Secure = !std::is_same_v<Next, beast::tcp_stream>;

  WebSocketOver(asio::io_context& io, const std::string& host) : socket_(Make(io)) {
    if constexpr (Secure) Expect(host);
  }

  beast::tcp_stream& Tcp() override { return beast::get_lowest_layer(socket_); }

  void Handshake(const std::string& hostField, const std::string& target,
                 std::chrono::milliseconds timeout, Done done) override {
    // Bounds the upgrade and the closing handshake; an idle connection is not timed out and no
    // keep-alive pings are sent.
    socket_.set_option(
        websocket::stream_base::timeout{timeout, websocket::stream_base::none(), false});
    if constexpr (Secure) {
      // Here done runs inside this call, before Handshake returns, so a caller must be ready for
      // that.
      if (!tls_.CaRead) return done(Problem(TlsProblem::CaFileUnread));
      // The WebSocket's own timeout does not cover the TLS handshake beneath it, so the TCP
      // stream's timer does.
      Tcp().expires_after(timeout);
      socket_.next_layer().async_handshake(
          asio::ssl::stream_base::client,
          [this, hostField, target, done = std::move(done)](beast::error_code error) mutable {
            // The timer must be off before the upgrade, or it would later cut the open connection.
            // The upgrade has its own limit: with a timeout of 5 s the two steps may take 10 s
            // together.
            Tcp().expires_never();
            if (error) return done(Explained(error, socket_.next_layer().native_handle()));
            Upgrade(hostField, target, std::move(done));
          });
    } else {
      Upgrade(hostField, target, std::move(done));
    }
  }

  void Read(beast::flat_buffer& buffer, Moved done) override {
    socket_.async_read(buffer, std::move(done));
  }
  // The bytes are not copied: they must stay alive and unchanged until done runs, and a second
  // write must wait for that too.
  void Write(asio::const_buffer bytes, Moved done) override {
    socket_.async_write(bytes, std::move(done));
  }
  void Close(Done done) override {
    socket_.async_close(websocket::close_code::normal, std::move(done));
  }
  void Text(bool text) override { socket_.text(text); }
  bool GotText() const override { return socket_.got_text(); }

 private:
  // Runs while the members are still being initialised, so it may use tls_ but not socket_.
  websocket::stream<Next> Make(asio::io_context& io) {
    if constexpr (Secure) {
      return websocket::stream<Next>(io, tls_.Context);
    } else {
      return websocket::stream<Next>(io);
    }
  }

  // The name (sent as SNI too) or the IP address the certificate must be for.
  void Expect(const std::string& host) {
    SSL* ssl = socket_.next_layer().native_handle();
    beast::error_code notAnAddress;
    // Parsed just to tell an address from a name; the result itself is dropped.
    asio::ip::make_address(host, notAnAddress);
    if (notAnAddress) {
      SSL_set_tlsext_host_name(ssl, host.c_str());
      SSL_set1_host(ssl, host.c_str());
    } else {
      // SNI carries names, not addresses, so none is sent; the certificate must list this IP
      // address.
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    }
  }

  void Upgrade(const std::string& hostField, const std::string& target, Done done) {
    socket_.async_handshake(hostField, target, std::move(done));
  }

  // Before the socket, which holds on to its context.
  [[no_unique_address]] std::conditional_t<Secure, TlsContext, std::monostate> tls_;
  websocket::stream<Next> socket_;
};

}  // namespace

std::unique_ptr<RoomStream> RoomStream::Make(asio::io_context& io, bool secure,
                                             const std::string& host) {
  if (secure) {
    return std::make_unique<WebSocketOver<beast::ssl_stream<beast::tcp_stream>>>(io, host);
  }
  return std::make_unique<WebSocketOver<beast::tcp_stream>>(io, host);
}
