#pragma once
// A WebSocket client for the server's tests that sends whatever it is told, well-formed or not,
// and waits for each answer at most a bounded time.
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "rooms/room_messages.h"

inline constexpr std::chrono::seconds AnswerWait{10};

// A notice as its text, in a failing test's message.
inline void PrintTo(const RoomNotice& notice, std::ostream* out) {
  *out << PrintRoomNotice(notice);
}

struct TestMessage {
  bool Text = false;
  std::string Bytes;
};

class TestClient {
 public:
  // Connects to the rooms at `server`:`port` from `from` (any 127.x.y.z, or in a namespace of
  // the test's own any address of a local route); Connected() says whether it did. A
  // `receiveBuffer` (bytes) keeps the system's buffer for what the server sends that small, as
  // for a member that reads slowly.
  // `target` is the upgrade's address.
  explicit TestClient(std::uint16_t port, const std::string& from = "127.0.0.1",
                      const std::string& server = "127.0.0.1", int receiveBuffer = 0,
                      const std::string& target = "/rooms");
  TestClient(std::uint16_t port, int receiveBuffer, const std::string& target = "/rooms")
      : TestClient(port, "127.0.0.1", "127.0.0.1", receiveBuffer, target) {}
  bool Connected() const { return connected_; }

  bool SendText(const std::string& text);
  bool SendBinary(const std::string& bytes);
  // A WebSocket ping of `payload` (at most 125 bytes), which the server answers with a pong.
  bool SendPing(const std::string& payload);
  // Sends `bytes` as a frame of a binary message that is not finished.
  bool SendPart(const std::string& bytes);
  // The next message; nothing when none came in time or the connection ended.
  std::optional<TestMessage> Read(std::chrono::milliseconds wait = AnswerWait);
  // The next message as a notice; nothing when it is none.
  // The next notice, its seats' locks checked against its seats (and a seat's own token) and
  // then taken out of it into Locks, so tests compare notices as the design writes them.
  std::optional<RoomNotice> ReadNotice(std::chrono::milliseconds wait = AnswerWait);
  std::vector<std::string> Locks;  // the last notice's
  // True when the server ends the connection within `wait`, whatever came before.
  bool WaitClosed(std::chrono::milliseconds wait = AnswerWait);
  // Closes the connection as a member that leaves does, with a close frame; true when the
  // server answered it. Without this, the client's end is a broken connection.
  bool Close();

  // Sends `request` and reads the answer.
  std::optional<RoomNotice> Ask(const RoomRequest& request);

 private:
  bool Send(const std::string& bytes, bool binary);
  // Runs the io_context until `done` or the deadline.
  bool RunUntil(const bool& done, std::chrono::steady_clock::time_point deadline);

  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> socket_{io_};
  boost::beast::flat_buffer buffer_;
  bool connected_ = false;
  bool reading_ = false;  // a read is under way (it outlived a wait)
  bool readDone_ = false;
  bool ended_ = false;
  boost::beast::error_code readError_;
};

struct HttpAnswer {
  int Status = 0;
  std::string ContentType;
  std::string ContentEncoding;
  std::string ContentLength;
  std::string ETag;
  std::string CacheControl;
  std::string Body;
};

// Sends `request` as it is written (so a target no client would send reaches the server) to
// 127.0.0.1:`port` and reads the answer; Status 0 when none came.
HttpAnswer FetchRaw(std::uint16_t port, const std::string& request, bool head = false);
// GET `target` from 127.0.0.1:`port`.
HttpAnswer HttpGet(std::uint16_t port, const std::string& target);
