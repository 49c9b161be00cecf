#include "batched_stream.h"

#include <boost/asio/write.hpp>
#include <utility>

namespace {

// A buffer that once held a burst (a late member's log) lets it go once sent, so an idle member
// holds little.
constexpr std::size_t KeptCapacity = 64 * 1024;

}  // namespace

BatchedStream::BatchedStream(Socket socket, SendBudget& budget)
    : socket_(std::move(socket)), budget_(budget), drained_(socket_.get_executor()) {
  budget_.Join(*this);
}

BatchedStream::~BatchedStream() {
  budget_.Changed(std::exchange(counted_, 0), 0);
  budget_.Leave(*this);
}

void BatchedStream::Count() {
  const std::size_t before =
      std::exchange(counted_, failed_ ? 0 : kept_.capacity() + sending_.capacity());
  budget_.Changed(before, counted_);
}

void BatchedStream::Fail(boost::system::error_code error) {
  if (failed_) return;
  failed_ = error;
  kept_.clear();
  kept_.shrink_to_fit();
  copies_.Dropped();
  boost::system::error_code ignored;
  socket_.close(ignored);
  Count();
  Drained();
}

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
  copies_.Written();
  boost::asio::async_write(
      socket_, sending_.data(),
      [this, owner = owner_.lock()](boost::system::error_code error, std::size_t) {
        sending_.clear();
        if (sending_.capacity() > KeptCapacity) sending_.shrink_to_fit();
        Count();
        // The member is gone: its read fails too and takes it out.
        if (error) return Fail(error);
        Flush();
      });
}
