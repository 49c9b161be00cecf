#include "batched_stream.h"

#include <boost/asio/write.hpp>

BatchedStream::BatchedStream(Socket socket)
    : socket_(std::move(socket)), drained_(socket_.get_executor()) {}

// The write waits for the handlers already ready (the other members' messages read in the same
// turn of the loop), so they go in it too.
void BatchedStream::Schedule() {
  if (scheduled_ || sending_.size() != 0) return;  // the write under way sends the rest after it
  scheduled_ = true;
  boost::asio::post(get_executor(), [this, owner = owner_.lock()] { Flush(); });
}

// Only when waited on: a cancel costs the reactor's lock, and most writes have no waiter.
void BatchedStream::Drained() {
  if (!draining_) return;
  draining_ = false;
  drained_.cancel();
}

void BatchedStream::Flush() {
  scheduled_ = false;
  if (sending_.size() != 0 || failed_) return;
  if (kept_.size() == 0) {
    Drained();
    return;
  }
  using std::swap;
  swap(kept_, sending_);
  boost::asio::async_write(
      socket_, sending_.data(),
      [this, owner = owner_.lock()](boost::system::error_code error, std::size_t) {
        sending_.clear();
        if (error) {
          // The member is gone: its read fails too and takes it out.
          failed_ = error;
          kept_.clear();
          boost::system::error_code ignored;
          socket_.close(ignored);
          Drained();
          return;
        }
        Flush();
      });
}
