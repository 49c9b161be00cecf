/*
 * Opens a blocking TCP connection from a chosen local address and gathers what the server sends in
 * one growing string. The timed reads all go through ReadOnce, which waits in poll, appends to
 * received_ and sets ended_ at the end of the stream; the loops above it only watch those two and
 * a deadline. Once ended_ is set it stays set and no more is read, though Send does not look at
 * it.
 */
#include "raw_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace {

using Clock = std::chrono::steady_clock;

// `address`:`port` as a socket address of its family.
socklen_t SocketAddress(const std::string& address, std::uint16_t port, sockaddr_storage& at) {
  at = {};
  if (address.find(':') != std::string::npos) {
    auto& v6 = reinterpret_cast<sockaddr_in6&>(at);
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr);
    return sizeof v6;
  }
  auto& v4 = reinterpret_cast<sockaddr_in&>(at);
  v4.sin_family = AF_INET;
  v4.sin_port = htons(port);
  inet_pton(AF_INET, address.c_str(), &v4.sin_addr);
  return sizeof v4;
}

// Whole milliseconds left, never below 0, since poll takes a negative timeout as waiting without
// end. With 0.4 ms left it gives 0, so poll only looks and the caller's loop checks the clock
// again.
int Remaining(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

RawConnection::RawConnection(std::uint16_t port, const std::string& from, int receiveBuffer,
                             const std::string& server) {
  sockaddr_storage self{};
  sockaddr_storage to{};
  // Port 0 lets the kernel pick a free local port at bind.
  const socklen_t selfSize = SocketAddress(from, 0, self);
  const socklen_t toSize = SocketAddress(server, port, to);
  fd_ = socket(self.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (receiveBuffer > 0) {
    // Set before connect, because the window scale TCP agrees on in the handshake follows from the
    // buffer's size.
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  }
  // An address of a local route that no interface holds.
  const int freely = 1;
  setsockopt(fd_, IPPROTO_IP, IP_FREEBIND, &freely, sizeof freely);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&self), selfSize) != 0 ||
      connect(fd_, reinterpret_cast<const sockaddr*>(&to), toSize) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::Send(std::string_view bytes) {
  while (fd_ >= 0 && !bytes.empty()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a broken connection
    // an error here instead of a SIGPIPE that would end the test process.
    const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return fd_ >= 0;
}

bool RawConnection::ReadOnce(std::size_t most, std::chrono::milliseconds wait) {
  if (fd_ < 0 || ended_) return false;
  pollfd watched{fd_, POLLIN, 0};
  // A timeout returns without setting ended_, so a later read may still succeed.
  if (poll(&watched, 1, static_cast<int>(wait.count())) <= 0) return false;
  char bytes[65536];
  const ssize_t got = recv(fd_, bytes, std::min(most, sizeof bytes), 0);
  // A receive error, such as a reset, counts as the end just as an orderly close does.
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  received_.append(bytes, static_cast<std::size_t>(got));
  return true;
}

bool RawConnection::ReadUntil(std::string_view wanted, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  // The search covers everything received so far, so text that came with an earlier read is found
  // without waiting.
  while (received_.find(wanted) == std::string::npos && !ended_ && Clock::now() < deadline) {
    ReadOnce(65536, std::chrono::milliseconds(Remaining(deadline)));
  }
  return received_.find(wanted) != std::string::npos;
}

std::size_t RawConnection::ReadSome(std::size_t most, std::chrono::milliseconds wait) {
  const std::size_t before = received_.size();
  ReadOnce(most, wait);
  return received_.size() - before;
}

bool RawConnection::ReadToEnd(std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  while (!ended_ && Clock::now() < deadline) {
    ReadOnce(65536, std::chrono::milliseconds(Remaining(deadline)));
  }
  return ended_;
}

bool RawConnection::ClosedNow() {
  if (fd_ < 0 || ended_) return ended_;
  char byte = 0;
  // Only the end is looked for: what came stays unread.
  if (recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) ended_ = true;
  return ended_;
}

int ResponsesIn(const std::string& received) {
  int responses = 0;
  for (std::size_t at = received.find("HTTP/1."); at != std::string::npos;
       at = received.find("HTTP/1.", at + 1)) {
    ++responses;
  }
  return responses;
}
