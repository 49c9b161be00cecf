#pragma once
// A TCP connection of a test's own, from a loopback address it picks (on Linux every 127.x.y.z
// is this machine's, and in a namespace of the test's own any address of a local route), that
// sends bytes as they are written and reads what comes: for requests and timings no
// well-behaved client makes.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class RawConnection {
 public:
  // Connects to `server`:`port` from `from` (IPv4 or IPv6, any address routed to this machine);
  // a `receiveBuffer` above 0 is the socket's receive buffer, so a test that reads slowly holds
  // the server's writes back.
  explicit RawConnection(std::uint16_t port, const std::string& from = "127.0.0.1",
                         int receiveBuffer = 0, const std::string& server = "127.0.0.1");
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool Connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  // Reads until `wanted` is among what came, the server closed or `wait` passed; true when it is.
  bool ReadUntil(std::string_view wanted, std::chrono::milliseconds wait);
  // Reads at most `most` bytes that come within `wait`; how many came.
  std::size_t ReadSome(std::size_t most, std::chrono::milliseconds wait);
  // Reads until the server closed or `wait` passed; true when it closed.
  bool ReadToEnd(std::chrono::milliseconds wait);
  // True when the server has closed the connection by now and nothing it sent is left unread.
  bool ClosedNow();
  // Everything read so far.
  const std::string& Received() const { return received_; }

 private:
  // One read of what is there within `wait`; false once the connection ended or nothing came.
  bool ReadOnce(std::size_t most, std::chrono::milliseconds wait);

  int fd_ = -1;
  bool ended_ = false;
  std::string received_;
};

// The number of HTTP responses among `received` (each begins with its status line).
int ResponsesIn(const std::string& received);
