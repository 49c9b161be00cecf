/*
 * Drives ENet from Asio: a wait on the socket and a timer both call Service, which feeds ENet's
 * events to Take. A connection gets a Path, its first packet must attach it to a seat in OnAttach,
 * and later ones are relayed to the room, whose messages come back through Deliver and leave at
 * the next flush. paths_ owns each Path while the ENet peer's data points at it; both links end
 * together at ENet's disconnect event, so dropping a path only starts its end.
 */
#include "udp_paths.h"

#include <unistd.h>

#include <boost/asio/post.hpp>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include "message_rate.h"
#include "server_limits.h"
#include "udp_gate.h"

class UdpPaths::Path final : public RoomMember {
 public:
  Path(UdpPaths& owner, ENetPeer* peer, std::string address)
      : Owner(owner), Peer(peer), Address(std::move(address)) {}

  void Deliver(SharedBytes message, bool binary) override {
    if (!binary || Dropped) return;
    // ENet copies the bytes here. A queued packet belongs to ENet, while a refused one is still
    // ours to destroy, and only queued copies are counted.
    ENetPacket* packet =
        enet_packet_create(message->data(), message->size(), ENET_PACKET_FLAG_UNSEQUENCED);
    if (packet != nullptr && enet_peer_send(Peer, 0, packet) != 0) {
      enet_packet_destroy(packet);
    } else if (packet != nullptr) {
      Owner.copies_.Kept();
    }
    Owner.FlushSoon();
  }
  // Its seat was left, or attached again elsewhere.
  void TakenOver() override {
    // Emptied before the drop, so that Detach at the later disconnect event is not handed the seat
    // that has moved on.
    Seated = {};
    Drop();
  }
  // Ends the path; it goes once ENet tells the disconnection is done (or timed out).
  void Drop() {
    // Nothing is erased here: OnPacket and Tick's loop over paths_ are still using the path when
    // they call this.
    if (Dropped) return;
    Dropped = true;
    enet_peer_disconnect(Peer, 0);
    Owner.FlushSoon();
  }
  UdpPaths& Owner;
  ENetPeer* Peer;
  std::string Address;
  std::chrono::steady_clock::time_point Connected = std::chrono::steady_clock::now();
  Seating Seated;
  bool Dropped = false;
  MessageRate Rate;
};

namespace {

// An unspecified address, :: too, becomes ENet's IPv4 wildcard, while ::1 throws. The port stays
// in host order, for ENet converts it itself.
ENetAddress HostAddress(const boost::asio::ip::address& address, std::uint16_t port) {
  ENetAddress bound{};
  bound.port = port;
  if (address.is_unspecified()) {
    bound.host = ENET_HOST_ANY;
  } else if (address.is_v4()) {
    // ENet keeps the address in network byte order, as the bytes stand.
    const auto bytes = address.to_v4().to_bytes();
    std::memcpy(&bound.host, bytes.data(), bytes.size());
  } else {
    throw std::runtime_error("UDP paths take an IPv4 address, not " + address.to_string());
  }
  return bound;
}

std::string PeerAddress(const ENetPeer& peer) {
  char text[64] = {};
  if (enet_address_get_host_ip(&peer.address, text, sizeof text) != 0) return "?";
  return text;
}

void SendReliably(ENetPeer* peer, const std::string& text) {
  ENetPacket* packet = enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet != nullptr && enet_peer_send(peer, 0, packet) != 0) enet_packet_destroy(packet);
}

}  // namespace

UdpPaths::UdpPaths(boost::asio::io_context& io, const boost::asio::ip::address& address,
                   std::uint16_t port, ServerState& state)
    : state_(state), socket_(io), tick_(io) {
  copies_.TimeWith(state.Latency);
  // Done before ENet starts, so a refused address leaves nothing to undo. The destructor does not
  // run when a constructor throws, hence the explicit deinitialize below.
  const ENetAddress bound = HostAddress(address, port);
  if (enet_initialize() != 0) throw std::runtime_error("ENet does not start");
  host_ = enet_host_create(&bound, limits::UdpPaths, 1, 0, 0);
  if (host_ == nullptr) {
    enet_deinitialize();
    throw std::runtime_error("cannot open UDP port " + std::to_string(port));
  }
  // A packet a little too long reaches OnPacket, which ends its path; ENet drops longer ones.
  host_->maximumPacketSize = 4 * MaxPeerMessageBytes;
  host_->maximumWaitingData = limits::UdpWaitingBytes;
  host_->duplicatePeers = limits::UdpPathsPerAddress;
  host_->intercept = UdpGate;
  // Asio only watches the socket; ENet keeps reading it and closes it.
  const int watched = dup(host_->socket);
  if (watched >= 0) socket_.assign(watched);
}

UdpPaths::~UdpPaths() {
  boost::system::error_code ignored;
  socket_.close(ignored);
  enet_host_destroy(host_);
  enet_deinitialize();
}

void UdpPaths::Run() {
  WaitReadable();
  Tick();
}

void UdpPaths::WaitReadable() {
  socket_.async_wait(boost::asio::posix::descriptor_base::wait_read,
                     [this](boost::system::error_code error) {
                       // A cancelled wait ends the loop here without touching this object, which
                       // may be gone by then.
                       if (error) return;
                       Service();
                       WaitReadable();
                     });
}

void UdpPaths::Tick() {
  const auto now = std::chrono::steady_clock::now();
  for (auto& [peer, path] : paths_) {
    if (!path->Seated.In && now - path->Connected >= UdpAttachWithin) path->Drop();
  }
  Service();
  tick_.expires_after(limits::UdpTick);
  tick_.async_wait([this](boost::system::error_code error) {
    if (!error) Tick();
  });
}

void UdpPaths::FlushSoon() {
  // One message relayed to three paths calls this three times but posts one flush. The flag is
  // cleared as that flush starts, so later packets can post another.
  if (flushing_) return;
  flushing_ = true;
  boost::asio::post(socket_.get_executor(), [this] {
    flushing_ = false;
    copies_.Written();
    enet_host_flush(host_);
  });
}

void UdpPaths::Service() {
  ENetEvent event;
  while (enet_host_service(host_, &event, 0) > 0) Take(event);
}

void UdpPaths::Take(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT: {
      auto path = std::make_unique<Path>(*this, event.peer, PeerAddress(*event.peer));
      event.peer->data = path.get();
      // Its progress is sent at once, however much is lost: the throttle would hold some back.
      enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                   ENET_PEER_PACKET_THROTTLE_SCALE, 0);
      // Equal minimum and maximum give a fixed limit, in milliseconds, on how long reliable data
      // may go unacknowledged; the 0 keeps ENet's default retry limit.
      enet_peer_timeout(event.peer, 0, UdpPathSilence.count(), UdpPathSilence.count());
      paths_.emplace(event.peer, std::move(path));
      break;
    }
    case ENET_EVENT_TYPE_RECEIVE: {
      const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                   event.packet->dataLength);
      if (auto* path = static_cast<Path*>(event.peer->data)) OnPacket(*path, bytes);
      enet_packet_destroy(event.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT: {
      if (auto* path = static_cast<Path*>(event.peer->data)) {
        // Timeouts end here too. Detach needs the path, so it comes before the erase, and the
        // pointer is cleared because ENet reuses its peers.
        state_.Open.Detach(*path, path->Seated);
        event.peer->data = nullptr;
        paths_.erase(event.peer);
      }
      break;
    }
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

void UdpPaths::OnPacket(Path& path, std::string_view bytes) {
  if (path.Dropped) return;
  if (!path.Rate.Within(std::chrono::steady_clock::now()) || bytes.empty() ||
      bytes.size() > MaxPeerMessageBytes) {
    path.Drop();
  } else if (!path.Seated.In) {
    OnAttach(path, bytes);
  } else if (bytes.front() == static_cast<char>(ProgressMessage)) {
    const RelayScope relaying(state_.Latency, RelayLatency::Clock::now());
    state_.Open.Relay(path.Seated, bytes);
  } else if (bytes.front() == static_cast<char>(KeysMessage)) {
    const RelayScope relaying(state_.Latency, RelayLatency::Clock::now());
    state_.Open.RelayToPaths(path.Seated, bytes);
  } else {
    path.Drop();
  }
}

void UdpPaths::OnAttach(Path& path, std::string_view bytes) {
  const auto request = ParseAttachRequest(bytes);
  const auto now = GuessLimiter::Clock::now();
  // The limiter is asked before the token is tried, so an address over its limit cannot try one. A
  // malformed request ends the path without counting as a failed token.
  if (!request || !state_.Guesses.AllowsToken(path.Address, now)) {
    path.Drop();
    return;
  }
  if (!state_.Open.Attach(path, *request, path.Seated)) {
    state_.Guesses.FailedToken(path.Address, now);
    path.Drop();
    return;
  }
  // The seat's welcome again, over this path: from now on its progress comes this way.
  RoomNotice welcome{NoticeOp::Welcome, path.Seated.In->Code, path.Seated.Seat, {}, {}};
  for (int each = HostSeat; each <= MaxSeats; ++each) {
    if (path.Seated.In->Seats[each]) welcome.Seats.push_back(each);
  }
  // Sent reliably, unlike Deliver's copies: it goes out once, with no later message to make up for
  // its loss.
  SendReliably(path.Peer, PrintRoomNotice(welcome));
  FlushSoon();
}
