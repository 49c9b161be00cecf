#include "room_session.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <utility>

#include "server_limits.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

RoomSession::RoomSession(beast::tcp_stream stream, ServerState& state, std::string address)
    : socket_(std::move(stream)),
      state_(state),
      counted_(state),
      address_(std::move(address)),
      firstMessage_(socket_.get_executor()) {}

// A session ends only once its read has ended, which took it out of its room; at the server's
// own end the rooms go whole, with no one left to tell.
RoomSession::~RoomSession() = default;

void RoomSession::Run(const beast::http::request<beast::http::empty_body>& request) {
  // The WebSocket keeps its own time from here: pings while idle, a close when unanswered.
  beast::get_lowest_layer(socket_).expires_never();
  socket_.set_option(websocket::stream_base::timeout{limits::Handshake, limits::Idle, true});
  socket_.read_message_max(MaxPeerMessageBytes);
  firstMessage_.expires_after(limits::Handshake);
  firstMessage_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error && !self->asked_) self->Abort();
  });
  socket_.async_accept(request, [self = shared_from_this()](beast::error_code error) {
    if (error) {
      self->firstMessage_.cancel();
      return;
    }
    self->Read();
  });
}

void RoomSession::Read() {
  socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) {
      self->closing_ = true;
      self->firstMessage_.cancel();
      self->state_.Open.Leave(*self, self->seating_);
      return;
    }
    self->OnMessage();
    self->buffer_.consume(self->buffer_.size());
    self->Read();
  });
}

void RoomSession::OnMessage() {
  if (closing_) return;
  if (!WithinRate()) {
    Abort();
    return;
  }
  std::string message = beast::buffers_to_string(buffer_.data());
  bool text = socket_.got_text();
  if (!asked_) {
    if (text) {
      OnRequest(message);
    } else {
      asked_ = true;
      Refuse("first message must be a request");
    }
  } else if (text || message.empty()) {
    Close(websocket::close_code::policy_error);
  } else {
    state_.Open.Relay(*this, seating_, message);
  }
}

void RoomSession::OnRequest(std::string_view text) {
  asked_ = true;
  firstMessage_.cancel();
  auto request = ParseRoomRequest(text);
  if (!request) {
    Refuse("malformed request");
    return;
  }
  auto now = GuessLimiter::Clock::now();
  bool guess = request->Op != RoomOp::Host;
  if (guess && !state_.Guesses.Allows(address_, now)) {
    Refuse("too many attempts");
    return;
  }
  Refusal refusal = state_.Open.Admit(*this, *request, seating_);
  if (refusal == Refusal::None) return;
  if (refusal == Refusal::NoSuchRoom) state_.Guesses.Failed(address_, now);
  Refuse(RefusalReason(refusal));
}

void RoomSession::Refuse(std::string_view reason) {
  RoomNotice refused{NoticeOp::Refused, {}, WatcherSeat, {}, std::string(reason)};
  Deliver(std::make_shared<const std::string>(PrintRoomNotice(refused)), false);
  Close(websocket::close_code::policy_error);
}

bool RoomSession::WithinRate() {
  auto now = std::chrono::steady_clock::now();
  if (now - rateWindow_ >= std::chrono::seconds(1)) {
    rateWindow_ = now;
    rateCount_ = 0;
  }
  return ++rateCount_ <= limits::MessagesPerSecond;
}

void RoomSession::Deliver(SharedBytes message, bool binary) {
  if (closing_) return;
  queuedBytes_ += message->size();
  if (queuedBytes_ > limits::QueuedBytes) {
    Abort();
    return;
  }
  queue_.emplace_back(std::move(message), binary);
  if (!writing_) Write();
}

void RoomSession::Write() {
  if (queue_.empty()) {
    if (closing_ && !closeSent_) {
      closeSent_ = true;
      socket_.async_close(closeCode_, [self = shared_from_this()](beast::error_code) {});
    }
    return;
  }
  writing_ = true;
  socket_.binary(queue_.front().second);
  socket_.async_write(boost::asio::buffer(*queue_.front().first),
                      [self = shared_from_this()](beast::error_code error, std::size_t) {
                        self->writing_ = false;
                        if (error) {
                          self->Abort();
                          return;
                        }
                        self->queuedBytes_ -= self->queue_.front().first->size();
                        self->queue_.pop_front();
                        self->Write();
                      });
}

void RoomSession::Close(websocket::close_code code) {
  if (closing_) return;
  closing_ = true;
  closeCode_ = code;
  state_.Open.Leave(*this, seating_);
  if (!writing_) Write();
}

// Leaves the room only when the pending read ends: an abort may come from within a room's loop
// over its members.
void RoomSession::Abort() {
  closing_ = true;
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).socket().close(ignored);
}
