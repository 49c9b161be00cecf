#pragma once
// The stream under a member's WebSocket. Reads go straight to the socket. What the WebSocket
// writes (its frames, as Beast makes them) is kept and sent once the handlers ready now have run,
// all of it in one system call: a member sent several messages at once costs one write, and what
// comes while a write is under way goes with the next. A write into it never waits, so the
// WebSocket's own writes (pongs, pings, the close) take their turn among the messages in order.
// Everything kept counts against the member's limit and the process's budget: past either, the
// stream fails and its socket is closed, so a member that does not read holds no more than that.
#include <boost/asio/async_result.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <boost/system/system_error.hpp>
#include <cstddef>
#include <memory>
#include <utility>

#include "relay_latency.h"
#include "send_budget.h"
#include "server_limits.h"

class BatchedStream : public SendQueue {
 public:
  using Socket = boost::asio::ip::tcp::socket;
  using executor_type = Socket::executor_type;
  using next_layer_type = Socket;

  BatchedStream(Socket socket, SendBudget& budget);
  ~BatchedStream() override;
  BatchedStream(const BatchedStream&) = delete;
  BatchedStream& operator=(const BatchedStream&) = delete;

  executor_type get_executor() { return socket_.get_executor(); }
  Socket& next_layer() { return socket_; }
  // What the stream lives in, kept alive while a write of it is under way.
  void KeepAlive(std::weak_ptr<void> owner) { owner_ = std::move(owner); }
  // The relayed copies written to it, timed as they go to the socket.
  RelayCopies& Copies() { return copies_; }
  // Bytes written to the stream and not yet taken by the socket.
  std::size_t Pending() const { return kept_.size() + sending_.size(); }
  // The memory its buffers hold, as the process's budget counts it.
  std::size_t Held() const override { return counted_; }
  void Shed() override { Fail(boost::asio::error::no_buffer_space); }
  // True once it was closed for holding more than a limit allows.
  bool OverLimit() const { return failed_ == boost::asio::error::no_buffer_space; }

  // What was read from the socket before the WebSocket took it (a member's first frames, sent
  // with its upgrade): it is read first.
  void Preload(const boost::beast::flat_buffer& read) {
    preloaded_.commit(boost::asio::buffer_copy(preloaded_.prepare(read.size()), read.data()));
  }

  template <class Buffers>
  std::size_t read_some(const Buffers& buffers, boost::system::error_code& error) {
    if (preloaded_.size() > 0) {
      error = {};
      return TakePreloaded(buffers);
    }
    return socket_.read_some(buffers, error);
  }
  template <class Buffers>
  std::size_t read_some(const Buffers& buffers) {
    boost::system::error_code error;
    std::size_t read = read_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return read;
  }
  template <class Buffers, class Handler>
  auto async_read_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::system::error_code, std::size_t)>(
        [this](auto done, const Buffers& buffers) {
          if (preloaded_.size() == 0) {
            socket_.async_read_some(buffers, std::move(done));
            return;
          }
          std::size_t read = TakePreloaded(buffers);
          boost::asio::post(
              get_executor(),
              boost::beast::bind_front_handler(std::move(done), boost::system::error_code{}, read));
        },
        handler, buffers);
  }

  template <class Buffers>
  std::size_t write_some(const Buffers& buffers, boost::system::error_code& error) {
    error = failed_;
    return error ? 0 : Keep(buffers, error);
  }
  template <class Buffers>
  std::size_t write_some(const Buffers& buffers) {
    boost::system::error_code error;
    std::size_t kept = write_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return kept;
  }
  template <class Buffers, class Handler>
  auto async_write_some(const Buffers& buffers, Handler&& handler) {
    return boost::asio::async_initiate<Handler, void(boost::system::error_code, std::size_t)>(
        [this](auto done, const Buffers& buffers) {
          boost::system::error_code error;
          std::size_t kept = write_some(buffers, error);
          boost::asio::post(get_executor(),
                            boost::beast::bind_front_handler(std::move(done), error, kept));
        },
        handler, buffers);
  }

  // Calls `done` once everything written so far has been taken by the socket, or its writing
  // failed.
  template <class Handler>
  void AsyncDrain(Handler&& done) {
    if (Pending() == 0 || failed_) {
      boost::asio::post(get_executor(), std::forward<Handler>(done));
      return;
    }
    draining_ = true;
    drained_.expires_at(boost::asio::steady_timer::time_point::max());
    drained_.async_wait(
        [done = std::forward<Handler>(done)](boost::system::error_code) mutable { done(); });
  }

 private:
  template <class Buffers>
  std::size_t Keep(const Buffers& buffers, boost::system::error_code& error) {
    std::size_t size = boost::asio::buffer_size(buffers);
    if (Pending() + size > limits::QueuedBytes) {
      Fail(boost::asio::error::no_buffer_space);
      error = failed_;
      return 0;
    }
    kept_.commit(boost::asio::buffer_copy(kept_.prepare(size), buffers));
    Count();
    if (failed_) {  // the process's budget shed this one
      error = failed_;
      return 0;
    }
    Schedule();
    return size;
  }
  // Tells the budget what the buffers hold now.
  void Count();
  // Ends the stream: what is kept is let go and the socket closed, so the member's read fails.
  void Fail(boost::system::error_code error);
  template <class Buffers>
  std::size_t TakePreloaded(const Buffers& buffers) {
    std::size_t read = boost::asio::buffer_copy(buffers, preloaded_.data());
    preloaded_.consume(read);
    return read;
  }
  void Schedule();
  // Tells the drain's waiter, if there is one.
  void Drained();
  // Writes what is kept, unless a write is under way (which then writes it after itself).
  void Flush();

  Socket socket_;
  SendBudget& budget_;
  std::size_t counted_ = 0;              // what the budget has of this stream
  boost::beast::flat_buffer kept_;       // written, waiting for the next write
  boost::beast::flat_buffer sending_;    // in the write under way
  boost::beast::flat_buffer preloaded_;  // read before the WebSocket began, not yet taken
  bool scheduled_ = false;
  bool draining_ = false;  // someone waits on drained_
  boost::system::error_code failed_;
  std::weak_ptr<void> owner_;
  boost::asio::steady_timer drained_;  // never expires; cancelled when all is sent
  RelayCopies copies_;
};

// The WebSocket's end: what was written goes out first, then the socket's own teardown. (Only
// the asynchronous one: the server never closes a WebSocket by waiting on it.)
template <class Handler>
void async_teardown(boost::beast::role_type role, BatchedStream& stream, Handler&& handler) {
  stream.AsyncDrain([role, &stream, handler = std::forward<Handler>(handler)]() mutable {
    using boost::beast::websocket::async_teardown;
    async_teardown(role, stream.next_layer(), std::move(handler));
  });
}
