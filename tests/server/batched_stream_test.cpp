// The stream under a member's WebSocket: what the server writes in one go reaches a plain Beast
// client whole and in order, and a close, the server's or the client's, comes after all of it.
#include "batched_stream.h"

#include <gtest/gtest.h>

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

constexpr auto Deadline = std::chrono::seconds(20);

// A server's WebSocket over the batched stream and a plain client, connected on loopback.
class Pair {
 public:
  Pair() {
    tcp::acceptor acceptor(io_, {asio::ip::make_address("127.0.0.1"), 0});
    client_.next_layer().connect(acceptor.local_endpoint());
    server_ = std::make_unique<websocket::stream<BatchedStream>>(acceptor.accept(), budget_);
    // As the server's own, so what the client does not read waits in the stream.
    server_->next_layer().next_layer().set_option(
        asio::socket_base::send_buffer_size(limits::SocketSendBytes));
    bool accepted = false, handshaken = false;
    server_->async_accept([&](beast::error_code error) { accepted = !error; });
    client_.async_handshake("127.0.0.1", "/rooms",
                            [&](beast::error_code error) { handshaken = !error; });
    Run([&] { return accepted && handshaken; });
    ready_ = accepted && handshaken;
  }

  bool Ready() const { return ready_; }
  websocket::stream<BatchedStream>& Server() { return *server_; }
  websocket::stream<beast::tcp_stream>& Client() { return client_; }

  // Runs the loop until `done` says so, at most Deadline; false when it never did.
  bool Run(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + Deadline;
    while (!done() && std::chrono::steady_clock::now() < end) {
      io_.restart();
      io_.run_for(std::chrono::milliseconds(20));
    }
    return done();
  }

  // Reads messages at the client until the connection ends; the error it ended with.
  beast::error_code ReadAll(std::vector<std::string>& messages) {
    bool ended = false;
    beast::error_code ending;
    beast::flat_buffer buffer;
    std::function<void()> next = [&] {
      client_.async_read(buffer, [&](beast::error_code error, std::size_t) {
        if (error) {
          ending = error;
          ended = true;
          return;
        }
        messages.push_back(beast::buffers_to_string(buffer.data()));
        buffer.consume(buffer.size());
        next();
      });
    };
    next();
    Run([&] { return ended; });
    return ending;
  }

 private:
  asio::io_context io_;
  websocket::stream<beast::tcp_stream> client_{io_};
  SendBudget budget_{limits::ProcessQueuedBytes};
  std::unique_ptr<websocket::stream<BatchedStream>> server_;
  bool ready_ = false;
};

// Messages of sizes on both sides of the frame header's length forms, and a burst far larger
// than a socket takes in one write, so the stream must go on where the socket stopped.
std::vector<std::string> Burst() {
  std::vector<std::string> messages;
  for (std::size_t size : {1, 17, 125, 126, 1024, 65535, 65536, 200000}) {
    for (int copy = 0; copy < 3; ++copy) {
      std::string message(size, '\0');
      for (std::size_t i = 0; i < size; ++i) message[i] = static_cast<char>((i * 7 + copy) % 251);
      messages.push_back(message);
    }
  }
  for (int i = 0; i < 2000; ++i) messages.push_back("K" + std::to_string(i));
  return messages;
}

}  // namespace

TEST(BatchedStream, WhatIsWrittenInOneGoArrivesWholeInOrderBeforeTheServersClose) {
  Pair pair;
  ASSERT_TRUE(pair.Ready());
  std::vector<std::string> written = Burst();
  for (const std::string& message : written) {
    beast::error_code error;
    pair.Server().binary(true);
    pair.Server().write(asio::buffer(message), error);
    ASSERT_FALSE(error) << error.message();
  }
  EXPECT_GT(pair.Server().next_layer().Pending(),
            0u);  // none sent yet: the write waits for the loop
  pair.Server().async_close(websocket::close_code::normal, [](beast::error_code) {});

  std::vector<std::string> received;
  beast::error_code ending = pair.ReadAll(received);
  EXPECT_EQ(ending, websocket::error::closed) << ending.message();
  EXPECT_EQ(pair.Client().reason().code, websocket::close_code::normal);
  ASSERT_EQ(received.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    ASSERT_EQ(received[i], written[i]) << "message " << i;
  }
  EXPECT_EQ(pair.Server().next_layer().Pending(), 0u);
}

// The client closes without reading, so its close is answered behind megabytes the socket has
// not yet taken: the answer comes only if the stream sends them all before its teardown.
TEST(BatchedStream, AClientsCloseIsAnsweredAfterAllThatWasWritten) {
  Pair pair;
  ASSERT_TRUE(pair.Ready());
  const std::string big(200000, 'x');
  for (int i = 0; i < 18; ++i) {  // short of a member's limit
    pair.Server().binary(true);
    pair.Server().write(asio::buffer(big));
  }
  bool serverEnded = false;
  beast::error_code serverEnding;
  beast::flat_buffer serverBuffer;
  pair.Server().async_read(serverBuffer, [&](beast::error_code error, std::size_t) {
    serverEnding = error;
    serverEnded = true;
  });
  bool closed = false;
  beast::error_code closing;
  pair.Client().async_close(websocket::close_code::going_away, [&](beast::error_code error) {
    closing = error;
    closed = true;
  });
  ASSERT_TRUE(pair.Run([&] { return closed && serverEnded; }));
  EXPECT_FALSE(closing) << closing.message();
  EXPECT_EQ(serverEnding, websocket::error::closed) << serverEnding.message();
  EXPECT_EQ(pair.Server().next_layer().Pending(), 0u);
}
