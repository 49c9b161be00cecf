#include "room_client/udp_room_link.h"

#include <enet/enet.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "room_client/room_arrivals.h"
#include "room_client/udp_cookie_ask.h"

namespace {

// The relay hears this machine at least this often, well within the server's silence rule
// even when TCP holds a message back for a retransmission.
constexpr std::chrono::milliseconds RelayAtLeastEvery{500};
// How long one look at the path may wait, so the relay is looked at as often.
constexpr std::chrono::milliseconds LongestServe{1};

}  // namespace

struct UdpRoomLink::Path {
  ENetHost* Host = nullptr;
  ENetPeer* Peer = nullptr;
  ENetAddress Server{};
  std::optional<std::chrono::steady_clock::time_point> Started;  // the first look at it
  std::optional<UdpCookieAsk> Ask;                               // until ENet connects
  bool Attached = false;
  bool Lost = false;

  Path() { enet_initialize(); }
  ~Path() {
    if (Peer != nullptr) enet_peer_disconnect_now(Peer, 0);
    if (Host != nullptr) enet_host_destroy(Host);
    enet_deinitialize();
  }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;

  void SendPacket(std::string_view bytes, enet_uint32 flags) {
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) return;
    if (enet_peer_send(Peer, 0, packet) != 0) enet_packet_destroy(packet);
    enet_host_flush(Host);
  }
};

namespace {

// Where the seat's UDP path goes: the UDP port the welcome names for the process holding the
// room (behind a balancer, not the address this member reached), else the server's address.
std::pair<std::string, std::string> UdpTarget(const RoomAddress& server,
                                              const RoomNotice& welcome) {
  const auto colon = welcome.Udp.rfind(':');
  if (colon == std::string::npos) return {server.Host, server.Port};
  std::string host = welcome.Udp.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return {host, welcome.Udp.substr(colon + 1)};
}

}  // namespace

UdpRoomLink::UdpRoomLink(std::unique_ptr<RoomConnection> connection, const RoomAddress& server,
                         bool udp)
    : Relay(std::move(connection)),
      Tried(udp && Relay.Welcome().Seat != WatcherSeat && !Relay.Welcome().Token.empty()) {
  if (!Tried) return;
  auto path = std::make_unique<Path>();
  ENetAddress address{};
  unsigned port = 0;
  const auto [host, portText] = UdpTarget(server, Relay.Welcome());
  try {
    port = static_cast<unsigned>(std::stoul(portText));
  } catch (const std::exception&) {
    return;
  }
  if (port > 65535 || enet_address_set_host(&address, host.c_str()) != 0) return;
  address.port = static_cast<enet_uint16>(port);
  path->Host = enet_host_create(nullptr, 1, 1, 0, 0);
  if (path->Host == nullptr) return;
  path->Server = address;
  Udp = std::move(path);
}

UdpRoomLink::~UdpRoomLink() = default;

bool UdpRoomLink::Attached() const {
  return Udp && Udp->Attached;
}

void UdpRoomLink::Serve(std::chrono::milliseconds wait) {
  if (!Udp) return;
  if (!Udp->Started) {
    // Connected at the first look, not before: the server allows the attach no longer than the
    // client's deadline, and a window may take a while to open.
    Udp->Started = std::chrono::steady_clock::now();
    Udp->Ask.emplace(Udp->Host, Udp->Server);
  }
  if (Udp->Ask) {
    // The server's port lets a CONNECT through only with the cookie its hello was answered with.
    if (const auto cookie = Udp->Ask->Poll(wait)) {
      Udp->Ask.reset();
      Udp->Peer = enet_host_connect(Udp->Host, &Udp->Server, 1, *cookie);
      Udp->Lost = Udp->Peer == nullptr;
    }
  }
  ENetEvent event;
  auto waitMs = static_cast<enet_uint32>(wait.count());
  while (!Udp->Ask && !Udp->Lost && enet_host_service(Udp->Host, &event, waitMs) > 0) {
    waitMs = 0;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        // Progress goes at once however much is lost: the throttle would hold some back.
        enet_peer_throttle_configure(Udp->Peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_SCALE, 0);
        enet_peer_timeout(Udp->Peer, 0, UdpPathSilence.count(), UdpPathSilence.count());
        const RoomNotice& welcome = Relay.Welcome();
        Udp->SendPacket(PrintAttachRequest({welcome.Room, welcome.Token}),
                        ENET_PACKET_FLAG_RELIABLE);
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const std::string_view bytes(reinterpret_cast<const char*>(event.packet->data),
                                     event.packet->dataLength);
        if (!Udp->Attached) {
          // The seat's welcome again says the path is attached.
          const auto notice = ParseRoomNotice(bytes);
          Udp->Attached =
              notice && notice->Op == NoticeOp::Welcome && notice->Seat == Relay.Welcome().Seat;
        } else if (auto arrival = StampedArrival(bytes)) {
          Waiting.push_back(std::move(*arrival));
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT:
        Udp->Lost = true;
        Udp->Peer = nullptr;
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  const bool late =
      !Udp->Attached && std::chrono::steady_clock::now() - *Udp->Started >= UdpAttachWithin;
  if (Udp->Lost || late) Udp.reset();  // the relay carries everything from now on
}

void UdpRoomLink::Send(std::span<const std::uint8_t> bytes) {
  Serve(std::chrono::milliseconds(0));
  const auto now = std::chrono::steady_clock::now();
  if (Attached()) {
    Udp->SendPacket(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    ENET_PACKET_FLAG_UNSEQUENCED);
    // Keys always go over the relay too: the server keeps them there for late members.
    const bool progress = !bytes.empty() && bytes.front() == ProgressMessage;
    if (progress && now - LastOnRelay < RelayAtLeastEvery) return;
  }
  LastOnRelay = now;
  Relay.Send(bytes);
}

bool UdpRoomLink::Arrived() {
  Serve(std::chrono::milliseconds(0));
  return !Waiting.empty() || Relay.Arrived();
}

void UdpRoomLink::WaitAtMost(std::chrono::milliseconds timeout) {
  // Neither the relay nor ENet can wake a wait on the other: with a path, look at each in turn.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!Arrived()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    if (!Udp) {
      Relay.WaitAtMost(left);
      return;
    }
    Serve(std::min(left, LongestServe));
  }
}

std::vector<Arrival> UdpRoomLink::Receive() {
  Serve(std::chrono::milliseconds(0));
  std::vector<Arrival> arrivals(std::make_move_iterator(Waiting.begin()),
                                std::make_move_iterator(Waiting.end()));
  Waiting.clear();
  for (Arrival& arrival : Relay.Receive()) arrivals.push_back(std::move(arrival));
  return arrivals;
}
