#include "room_session.h"

#include <boost/asio/buffer.hpp>
#include <utility>

#include "server_limits.h"

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// How often a request for a room that may still come back is tried again.
constexpr std::chrono::milliseconds ComeBackLook{100};

}  // namespace

RoomSession::RoomSession(boost::asio::ip::tcp::socket socket, ServerState& state,
                         std::string address)
    : socket_(std::move(socket), state.Queued),
      state_(state),
      counted_(state, address),
      address_(std::move(address)),
      firstMessage_(socket_.get_executor()),
      silence_(socket_.get_executor()),
      unfinished_(socket_.get_executor()),
      comeBack_(socket_.get_executor()),
      unclaimed_(socket_.get_executor()) {
  socket_.next_layer().Copies().TimeWith(state.Latency);
}

// A session ends only once its read has ended, which took it out of its room; at the server's
// own end the rooms go whole, with no one left to tell.
RoomSession::~RoomSession() = default;

void RoomSession::Run(const beast::http::request<beast::http::empty_body>& request,
                      const beast::flat_buffer& read) {
  socket_.next_layer().Preload(read);
  // The WebSocket keeps its own time: pings while idle, a close when unanswered.
  socket_.next_layer().KeepAlive(weak_from_this());
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).set_option(
      boost::asio::socket_base::send_buffer_size(limits::SocketSendBytes), ignored);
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
  // A message a piece at a time, so one left unfinished is seen.
  socket_.async_read_some(buffer_, MaxPeerMessageBytes,
                          [self = shared_from_this()](beast::error_code error, std::size_t) {
                            if (error) {
                              self->Ended(error);
                              return;
                            }
                            if (!self->socket_.is_message_done()) {
                              self->Unfinished();
                            } else {
                              self->partRead_ = false;
                              self->unfinished_.cancel();
                              self->OnMessage();
                              self->buffer_.consume(self->buffer_.size());
                            }
                            self->Read();
                          });
}

void RoomSession::Unfinished() {
  if (std::exchange(partRead_, true)) return;
  unfinished_.expires_after(limits::MessageWithin);
  unfinished_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error && self->partRead_) self->Abort();
  });
}

void RoomSession::Ended(const beast::error_code& error) {
  // Only a break of the network holds the seat: the member's own close, a rule it broke or the
  // server's close leaves at once. The WebSocket's errors are all of these; the network's are
  // of other categories, but for a stream closed for holding too much.
  if (gone_) return;  // its seat waits for it, the silence watch goes on
  const bool broken = !closing_ && !socket_.next_layer().OverLimit() &&
                      error.category() != make_error_code(websocket::error::closed).category();
  closing_ = true;
  firstMessage_.cancel();
  unfinished_.cancel();
  comeBack_.cancel();
  if (broken && seating_.Seat != WatcherSeat && state_.DropSilentAfter.count() > 0) {
    held_ = true;  // the silence watch goes on, and leaves the seat when it is up
    state_.Open.Away(seating_);
    beast::error_code ignored;
    beast::get_lowest_layer(socket_).close(ignored);
    return;
  }
  silence_.cancel();
  state_.Open.Leave(*this, seating_);
}

void RoomSession::TakenOver() {
  seating_ = {};
  held_ = false;
  gone_ = false;
  silence_.cancel();
  Abort();
}

void RoomSession::OnMessage() {
  if (closing_) return;
  // A reopening host's log comes at once: its size is bounded by the log's, not by a rate.
  if (reopening_) {
    if (!socket_.got_text()) {
      UploadMessage({static_cast<const char*>(buffer_.data().data()), buffer_.size()});
    } else {
      Close(websocket::close_code::policy_error);
    }
    return;
  }
  if (!rate_.Within(std::chrono::steady_clock::now())) {
    Abort();
    return;
  }
  // A flat buffer holds the message in one piece.
  std::string_view message(static_cast<const char*>(buffer_.data().data()), buffer_.size());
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
    heard_ = std::chrono::steady_clock::now();
    const RelayScope relaying(state_.Latency, heard_);
    state_.Open.Relay(seating_, message);
  }
}

void RoomSession::WatchSilence() {
  silence_.expires_after(limits::SilenceCheck);
  silence_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (error || !self->seating_.In || (self->closing_ && !self->held_)) return;
    const auto now = std::chrono::steady_clock::now();
    // A watch this late means the server itself stood still (stopped, starved of its CPU):
    // what the member sent meanwhile is not read yet, so its silence counts from now.
    if (now - self->silence_.expiry() > limits::SilenceCheck) self->heard_ = now;
    const auto silent = now - self->heard_;
    if (self->gone_) {
      if (silent < self->state_.KeepSeatFor) return self->WatchSilence();
      self->gone_ = false;
      self->held_ = false;
      self->state_.Open.Leave(*self, self->seating_);
      return;
    }
    if (silent >= self->state_.DropSilentAfter) {
      if (self->state_.KeepSeatFor > self->state_.DropSilentAfter) {
        // Told gone now, so every machine plays on without it from the same moment; its seat
        // waits for it a while longer. Its connection, open or not, is of no more use: what
        // came over it now would come after the others were told it left.
        self->gone_ = true;
        self->held_ = true;
        self->state_.Open.Gone(self->seating_);
        self->Abort();
        return self->WatchSilence();
      }
      if (self->held_) {
        self->held_ = false;
        self->state_.Open.Leave(*self, self->seating_);
      } else {
        self->Close(websocket::close_code::going_away);
      }
      return;
    }
    self->WatchSilence();
  });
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
  // A rejoin's secret is its seat's token; a join's or a watch's the room's key from the invite,
  // never a guess, or else its code alone, which is counted.
  const bool byToken = request->Op == RoomOp::Rejoin || request->Op == RoomOp::Reopen;
  // A host and a quick match show no secret: they open a room, or take a seat offered to all.
  const bool open = request->Op == RoomOp::Host || request->Op == RoomOp::Quick;
  const bool allowed = open || state_.Open.KeyOpens(*request) ||
                       (byToken ? state_.Guesses.AllowsToken(address_, now)
                                : state_.Guesses.AllowsCode(address_, now));
  if (!allowed) {
    Refuse("too many attempts");
    return;
  }
  if (request->Op == RoomOp::Reopen) {
    BeginReopen(*request);
  } else {
    TryAdmit(*request);
  }
}

void RoomSession::TryAdmit(const RoomRequest& request) {
  if (closing_) return;
  Refusal refusal = state_.Open.Admit(*this, request, seating_);
  if (refusal == Refusal::None) return Seated();
  if ((refusal == Refusal::NoSuchRoom || refusal == Refusal::NoSuchSeat) &&
      state_.Open.MayComeBack(request, std::chrono::steady_clock::now())) {
    comeBack_.expires_after(ComeBackLook);
    comeBack_.async_wait([self = shared_from_this(), request](beast::error_code error) {
      if (!error) self->TryAdmit(request);
    });
    return;
  }
  Refused(refusal);
}

void RoomSession::Seated() {
  if (seating_.Seat != WatcherSeat && state_.DropSilentAfter.count() > 0) {
    heard_ = std::chrono::steady_clock::now();
    WatchSilence();
  }
}

void RoomSession::Refused(Refusal refusal) {
  const auto now = GuessLimiter::Clock::now();
  if (refusal == Refusal::NoSuchRoom) state_.Guesses.FailedCode(address_, now);
  if (refusal == Refusal::NoSuchSeat) state_.Guesses.FailedToken(address_, now);
  Refuse(RefusalReason(refusal));
}

void RoomSession::BeginReopen(const RoomRequest& request) {
  // A stranger's log is never read.
  if (!state_.Open.HostShows(request)) return Refused(Refusal::NoSuchSeat);
  reopening_ = request;
  if (request.Log == 0) return EndReopen();
  // A log message is stamped with its seat, a byte past what a member sends.
  socket_.read_message_max(MaxPeerMessageBytes + 1);
  firstMessage_.expires_after(limits::Handshake);
  firstMessage_.async_wait([self = shared_from_this()](beast::error_code error) {
    if (!error && self->reopening_) self->Abort();
  });
}

void RoomSession::UploadMessage(std::string_view message) {
  uploadedBytes_ += 2 + message.size();  // as the log counts it
  if (uploadedBytes_ > limits::LogBytes) {
    reopening_.reset();
    return Refused(Refusal::LogFull);
  }
  uploaded_.emplace_back(message);
  if (uploaded_.size() == static_cast<std::size_t>(reopening_->Log)) EndReopen();
}

void RoomSession::EndReopen() {
  firstMessage_.cancel();
  socket_.read_message_max(MaxPeerMessageBytes);
  const RoomRequest request = *std::exchange(reopening_, std::nullopt);
  const Refusal refusal = state_.Open.Reopen(*this, request, uploaded_, seating_);
  std::vector<std::string>().swap(uploaded_);
  if (refusal != Refusal::None) return Refused(refusal);
  Seated();
  // The guests not back by then are told gone to the others, who would otherwise wait for them;
  // so the wait outlives this connection, and names the room by its code.
  unclaimed_.expires_after(RoomBackWithin);
  unclaimed_.async_wait([self = shared_from_this(), code = request.Room](beast::error_code error) {
    if (!error) self->state_.Open.GiveUpUnclaimed(code);
  });
}

void RoomSession::Refuse(std::string_view reason) {
  state_.Refusals.Refused(reason, RefusalLog::Clock::now());
  RoomNotice refused{NoticeOp::Refused, {}, WatcherSeat, {}, std::string(reason)};
  Deliver(std::make_shared<const std::string>(PrintRoomNotice(refused)), false);
  Close(websocket::close_code::policy_error);
}

// The message is framed and kept by the stream at once, so it leaves in this turn's write (or
// fails, past the member's limit or the process's). A write here does not wait its turn behind
// the WebSocket's own, so it looks first whether the WebSocket is still open: nothing may follow
// a close it has sent in answer to the member's.
void RoomSession::Deliver(SharedBytes message, bool binary) {
  if (closing_ || !socket_.is_open()) return;
  socket_.binary(binary);
  beast::error_code error;
  socket_.write(boost::asio::buffer(*message), error);
  if (error) {
    Abort();
  } else {
    socket_.next_layer().Copies().Kept();
  }
}

// What was written before the close goes out before it.
void RoomSession::Close(websocket::close_code code) {
  if (closing_) return;
  closing_ = true;
  state_.Open.Leave(*this, seating_);
  socket_.async_close(code, [self = shared_from_this()](beast::error_code) {});
}

// Leaves the room only when the pending read ends: an abort may come from within a room's loop
// over its members.
void RoomSession::Abort() {
  closing_ = true;
  beast::error_code ignored;
  beast::get_lowest_layer(socket_).close(ignored);
}
