/*
 * Each accepted connection becomes a Pair, which connects to the server and then runs two separate
 * read-and-write loops, one for each direction. A Pair is kept alive by its own pending handlers,
 * while pairs_ holds weak pointers through which Cut finds those still open. Once the thread runs,
 * accepting, carrying and cutting all happen on it, so they need no lock.
 */
#include "tcp_forwarder.h"

#include <array>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <future>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// One member's connection and the forwarder's own to the server.
struct TcpForwarder::Pair : std::enable_shared_from_this<Pair> {
  explicit Pair(tcp::socket member) : Member(std::move(member)), Server(Member.get_executor()) {}

  void Start(const tcp::endpoint& to) {
    Server.async_connect(to, [self = shared_from_this()](boost::system::error_code error) {
      if (error) return self->Close();
      self->Carry(self->Member, self->Server, self->FromMember);
      self->Carry(self->Server, self->Member, self->FromServer);
    });
  }

  // The next read starts only when the whole write is done, so `buffer` is never overwritten while
  // it is being sent.
  void Carry(tcp::socket& from, tcp::socket& to, std::array<char, 4096>& buffer) {
    from.async_read_some(
        asio::buffer(buffer), [this, self = shared_from_this(), &from, &to, &buffer](
                                  boost::system::error_code error, std::size_t size) {
          if (error) return Close();
          asio::async_write(
              to, asio::buffer(buffer, size),
              [this, self, &from, &to, &buffer](boost::system::error_code error, std::size_t) {
                if (error) return Close();
                Carry(from, to, buffer);
              });
        });
  }

  // Closing both sockets makes the other direction's pending operation fail, which calls this
  // again without harm and lets go of the pair.
  void Close() {
    boost::system::error_code ignored;
    Member.close(ignored);
    Server.close(ignored);
  }

  tcp::socket Member;
  tcp::socket Server;
  std::array<char, 4096> FromMember{};
  std::array<char, 4096> FromServer{};
};

TcpForwarder::TcpForwarder(std::uint16_t to) : to_(asio::ip::make_address("127.0.0.1"), to) {
  const tcp::endpoint here(asio::ip::make_address("127.0.0.1"), 0);
  acceptor_.open(here.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(here);
  acceptor_.listen();
  // The bind asked for port 0, so the number the system chose is known only now.
  port_ = acceptor_.local_endpoint().port();
  Accept();
  thread_ = std::thread([this] { io_.run(); });
}

TcpForwarder::~TcpForwarder() {
  // This must come before the stop, since Cut waits for work that only the running thread can do.
  Cut(false);
  work_.reset();
  io_.stop();
  thread_.join();
}

void TcpForwarder::Accept() {
  acceptor_.async_accept([this](boost::system::error_code error, tcp::socket member) {
    if (error) return;
    auto pair = std::make_shared<Pair>(std::move(member));
    pair->Start(to_);
    pairs_.push_back(pair);
    Accept();
  });
}

// Returns only when the closing is done, which is why the handler may refer to the local `done`.
// Called on the network thread it would wait for itself forever.
void TcpForwarder::Cut(bool listening) {
  std::promise<void> done;
  asio::post(io_, [this, listening, &done] {
    for (const auto& each : pairs_) {
      if (auto pair = each.lock()) pair->Close();
    }
    pairs_.clear();
    boost::system::error_code ignored;
    if (!listening) acceptor_.close(ignored);
    done.set_value();
  });
  done.get_future().wait();
}
