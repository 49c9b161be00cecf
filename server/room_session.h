#pragma once
// One member's WebSocket: its first message asks for a seat, then its binary messages are
// relayed; what the room sends it waits in its stream's buffer of its own, so a slow member slows
// no other.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batched_stream.h"
#include "message_rate.h"
#include "rooms.h"
#include "server_state.h"

class RoomSession : public RoomMember, public std::enable_shared_from_this<RoomSession> {
 public:
  RoomSession(boost::asio::ip::tcp::socket socket, ServerState& state, std::string address);
  ~RoomSession() override;

  // Accepts the upgrade `request` and reads from then on, first what came after it in `read`.
  void Run(const boost::beast::http::request<boost::beast::http::empty_body>& request,
           const boost::beast::flat_buffer& read);

  void Deliver(SharedBytes message, bool binary) override;
  void TakenOver() override;

 private:
  void Read();
  void OnMessage();
  // Part of a message came: the rest must come within the server's limit.
  void Unfinished();
  void OnRequest(std::string_view text);
  // Admits the member as `request` asks; a room that may still come back here (its process
  // lost, its host not yet back) is asked for again a while later, and only then refused.
  void TryAdmit(const RoomRequest& request);
  // The member sits in a room now.
  void Seated();
  // Counts a refusal where it is a guess, and tells it.
  void Refused(Refusal refusal);
  // A host opening its room again: its log's messages follow the request.
  void BeginReopen(const RoomRequest& request);
  void UploadMessage(std::string_view message);
  void EndReopen();
  // Sends a refusal, then closes.
  void Refuse(std::string_view reason);
  void Close(boost::beast::websocket::close_code code);
  // Closes a seated member silent for the server's drop-silent-after, or leaves the seat held
  // for it; looks again after a while.
  void WatchSilence();
  // The connection ended: a seat whose member did not close it is held for a rejoin.
  void Ended(const boost::beast::error_code& error);
  void Abort();

  boost::beast::websocket::stream<BatchedStream> socket_;
  ServerState& state_;
  ConnectionCount counted_;
  std::string address_;
  boost::beast::flat_buffer buffer_;
  Seating seating_;
  bool asked_ = false;    // the first message came
  bool closing_ = false;  // no more messages go out but those written
  bool held_ = false;     // the connection is gone, the seat kept until the silence is up
  bool gone_ = false;     // the others were told it left; the seat kept for KeepSeatFor
  MessageRate rate_;
  boost::asio::steady_timer firstMessage_;
  boost::asio::steady_timer silence_;
  boost::asio::steady_timer unfinished_;  // runs while a message is part read
  bool partRead_ = false;
  boost::asio::steady_timer comeBack_;   // until the room is asked for again
  boost::asio::steady_timer unclaimed_;  // after a reopen: until the guests' seats are given up
  // While a reopening host sends its room's log: the request and what came of the log.
  std::optional<RoomRequest> reopening_;
  std::vector<std::string> uploaded_;
  std::size_t uploadedBytes_ = 0;
  std::chrono::steady_clock::time_point heard_;  // the last message from a seated member
};
