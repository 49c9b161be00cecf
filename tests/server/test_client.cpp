/*
 * Turns Asio's asynchronous calls into blocking ones with a time limit. Each call starts an
 * operation whose handler sets a flag, then runs the io_context on the test's own thread until the
 * flag is set or the deadline passes; between calls nothing moves. TestClient keeps one WebSocket
 * this way, its sends and reads refused before it is connected and after it has ended. FetchRaw
 * does one HTTP exchange on a context of its own.
 */
#include "test_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <utility>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

namespace {

// `done` is a reference because the handlers run in here change it. The restart is needed since a
// context that ran out of work stays stopped and would run nothing more.
bool RunIo(asio::io_context& io, const bool& done, Clock::time_point deadline) {
  io.restart();
  while (!done && Clock::now() < deadline) {
    // Zero handlers run means either the time is up, which the loop's condition sees, or no work
    // is left; the latter must break, or the loop would spin until the deadline.
    if (io.run_one_until(deadline) == 0 && io.stopped()) break;
  }
  return done;
}

}  // namespace

TestClient::TestClient(std::uint16_t port, const std::string& from, const std::string& to,
                       int receiveBuffer, const std::string& target) {
  // One deadline for both the TCP connection and the handshake, not one for each.
  auto deadline = Clock::now() + AnswerWait;
  bool done = false;
  beast::error_code failed;
  asio::ip::tcp::endpoint server(asio::ip::make_address(to), port);
  const asio::ip::tcp::endpoint self(asio::ip::make_address(from), 0);
  auto& tcp = beast::get_lowest_layer(socket_).socket();
  // Opened by hand, as the options and the bind below must come before the connection. Each step
  // is skipped once one has failed, and connected_ then stays false.
  tcp.open(self.protocol(), failed);
  // An address of a local route that no interface holds.
  const int freely = 1;
  if (!failed) setsockopt(tcp.native_handle(), IPPROTO_IP, IP_FREEBIND, &freely, sizeof freely);
  if (!failed) tcp.bind(self, failed);
  // Before the connection, so the window the server sees is small from the start.
  if (!failed && receiveBuffer > 0) {
    tcp.set_option(asio::socket_base::receive_buffer_size(receiveBuffer), failed);
  }
  if (failed) return;
  // An IPv6 address needs brackets in the Host header, or its colons would run into the port's:
  // "[::1]:8080".
  const std::string host = server.address().is_v6() ? "[" + to + "]" : to;
  // The handshake starts inside the connection's handler, so `done` is set by a failed connection
  // or by the handshake's end, not by a connection alone.
  beast::get_lowest_layer(socket_).async_connect(server, [&](beast::error_code error) {
    if (error) {
      failed = error;
      done = true;
      return;
    }
    socket_.async_handshake(host + ":" + std::to_string(port), target,
                            [&](beast::error_code error) {
                              failed = error;
                              done = true;
                            });
  });
  connected_ = RunUntil(done, deadline) && !failed;
}

bool TestClient::RunUntil(const bool& done, Clock::time_point deadline) {
  return RunIo(io_, done, deadline);
}

bool TestClient::Send(const std::string& bytes, bool binary) {
  if (!connected_ || ended_) return false;
  // Set anew for each message, because the stream keeps the last choice.
  socket_.binary(binary);
  bool done = false;
  beast::error_code failed;
  socket_.async_write(asio::buffer(bytes), [&](beast::error_code error, std::size_t) {
    failed = error;
    done = true;
  });
  return RunUntil(done, Clock::now() + AnswerWait) && !failed;
}

bool TestClient::SendPing(const std::string& payload) {
  if (!connected_ || ended_) return false;
  bool done = false;
  beast::error_code failed;
  // Completes when the ping is written; the pong is not waited for. The payload goes through
  // c_str(), so it ends at its first NUL.
  socket_.async_ping(beast::websocket::ping_data(payload.c_str()), [&](beast::error_code error) {
    failed = error;
    done = true;
  });
  return RunUntil(done, Clock::now() + AnswerWait) && !failed;
}

bool TestClient::SendPart(const std::string& bytes) {
  if (!connected_ || ended_) return false;
  socket_.binary(true);
  bool done = false;
  beast::error_code failed;
  // The `false` leaves the message open, so the peer goes on waiting for its remaining frames.
  socket_.async_write_some(false, asio::buffer(bytes), [&](beast::error_code error, std::size_t) {
    failed = error;
    done = true;
  });
  return RunUntil(done, Clock::now() + AnswerWait) && !failed;
}

bool TestClient::SendText(const std::string& text) {
  return Send(text, false);
}
bool TestClient::SendBinary(const std::string& bytes) {
  return Send(bytes, true);
}

std::optional<TestMessage> TestClient::Read(std::chrono::milliseconds wait) {
  if (!connected_ || ended_) return std::nullopt;
  // The stream allows one read at a time, and a wait that runs out does not cancel it. reading_
  // then stays true and the next call waits for the same read; if that finished during a Send in
  // between, its message is returned at once. This is why its flag, error and buffer are members,
  // not locals.
  if (!reading_) {
    reading_ = true;
    readDone_ = false;
    socket_.async_read(buffer_, [this](beast::error_code error, std::size_t) {
      readError_ = error;
      readDone_ = true;
    });
  }
  if (!RunUntil(readDone_, Clock::now() + wait)) return std::nullopt;
  reading_ = false;
  if (readError_) {
    // Any read error ends the client for good, the server's close included.
    ended_ = true;
    return std::nullopt;
  }
  TestMessage message{socket_.got_text(), beast::buffers_to_string(buffer_.data())};
  // The next read appends to the buffer, so without this its message would begin with this one's
  // bytes.
  buffer_.consume(buffer_.size());
  return message;
}

// A binary message or a text that is no notice is used up all the same; a later Read will not see
// it.
std::optional<RoomNotice> TestClient::ReadNotice(std::chrono::milliseconds wait) {
  auto message = Read(wait);
  if (!message || !message->Text) return std::nullopt;
  auto notice = ParseRoomNotice(message->Bytes);
  if (!notice) return notice;
  // Replaced by each notice, so a notice without locks leaves Locks empty.
  Locks = std::exchange(notice->Locks, {});
  if (notice->Op == NoticeOp::Welcome) {
    EXPECT_EQ(Locks.size(), notice->Seats.size()) << "a lock for each taken seat";
    // Seats and locks run in parallel, so the own seat's index gives its own lock, which must be
    // the token's first 16 characters. Without a token only the counts are compared.
    for (std::size_t each = 0; each < Locks.size() && !notice->Token.empty(); ++each) {
      if (notice->Seats[each] == notice->Seat) {
        EXPECT_EQ(Locks[each], notice->Token.substr(0, 16)) << "the own seat's lock";
      }
    }
  }
  if (notice->Op == NoticeOp::Arrived) {
    EXPECT_EQ(Locks.size(), notice->Seat == WatcherSeat ? 0U : 1U) << "a seat's lock";
  }
  return notice;
}

bool TestClient::WaitClosed(std::chrono::milliseconds wait) {
  auto deadline = Clock::now() + wait;
  while (!ended_ && Clock::now() < deadline) {
    // Messages that come first are read and dropped. Each read gets only the time left, so a
    // chatty server cannot stretch the wait.
    Read(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
  }
  return ended_;
}

bool TestClient::Close() {
  if (!connected_ || ended_) return false;
  bool done = false;
  beast::error_code failed;
  socket_.async_close(beast::websocket::close_code::normal, [&](beast::error_code error) {
    failed = error;
    done = true;
  });
  // A read under way takes the server's answering close frame; it ends with the close.
  bool closed = RunUntil(done, Clock::now() + AnswerWait) && !failed;
  // Set even if the close failed, so nothing is sent or read after it.
  ended_ = true;
  return closed;
}

// Takes the very next message as the answer, so notices already on their way must be read before.
std::optional<RoomNotice> TestClient::Ask(const RoomRequest& request) {
  if (!SendText(PrintRoomRequest(request))) return std::nullopt;
  return ReadNotice();
}

HttpAnswer FetchRaw(std::uint16_t port, const std::string& request, bool head) {
  asio::io_context io;
  beast::tcp_stream stream(io);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // An answer to HEAD may state a length with no body after it; without this the parser would wait
  // for those bytes.
  parser.skip(head);
  bool done = false;
  beast::error_code failed;
  asio::ip::tcp::endpoint server(asio::ip::make_address("127.0.0.1"), port);
  stream.async_connect(server, [&](beast::error_code error) {
    if (error) {
      failed = error;
      done = true;
      return;
    }
    asio::async_write(stream, asio::buffer(request), [&](beast::error_code error, std::size_t) {
      if (error) {
        failed = error;
        done = true;
        return;
      }
      http::async_read(stream, buffer, parser, [&](beast::error_code error, std::size_t) {
        failed = error;
        done = true;
      });
    });
  });
  HttpAnswer answer;
  // A timeout or a failure at any step gives the default answer, with Status 0.
  if (!RunIo(io, done, Clock::now() + AnswerWait) || failed) return answer;
  const auto& response = parser.get();
  answer.Status = static_cast<int>(response.result_int());
  // A field the answer does not have reads as empty, so tests compare with "" for absent.
  answer.ContentType = std::string(response[http::field::content_type]);
  answer.ContentEncoding = std::string(response[http::field::content_encoding]);
  answer.ContentLength = std::string(response[http::field::content_length]);
  answer.ETag = std::string(response[http::field::etag]);
  answer.CacheControl = std::string(response[http::field::cache_control]);
  answer.Body = response.body();
  return answer;
}

HttpAnswer HttpGet(std::uint16_t port, const std::string& target) {
  return FetchRaw(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}
