#include "udp_test_client.h"

#include <algorithm>

#include "room_client/udp_cookie_ask.h"

template <class Done>
void UdpTestClient::ServeUntil(Done done, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (host_ != nullptr && !done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    ENetEvent event;
    // A slice is at most 10 ms and no longer than the time left: 250 ms left gives 10, 4 left
    // gives 4.
    const auto slice = static_cast<enet_uint32>(std::min<std::int64_t>(left.count(), 10));
    if (enet_host_service(host_, &event, slice) <= 0) continue;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected_ = true;
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        received_.emplace_back(reinterpret_cast<const char*>(event.packet->data),
                               event.packet->dataLength);
        // The bytes were copied into the queue, and a received packet is the receiver's to
        // destroy.
        enet_packet_destroy(event.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        closed_ = true;
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
}

UdpTestClient::UdpTestClient(std::uint16_t port) {
  if (enet_initialize() != 0) return;
  host_ = enet_host_create(nullptr, 1, 1, 0, 0);
  if (host_ == nullptr) return;
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = port;
  UdpCookieAsk ask(host_, address);
  std::optional<std::uint32_t> cookie;
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  while (!cookie && std::chrono::steady_clock::now() < deadline) {
    cookie = ask.Poll(std::chrono::milliseconds(10));
  }
  if (!cookie) return;
  peer_ = enet_host_connect(host_, &address, 1, *cookie);
  if (peer_ == nullptr) return;
  ServeUntil([this] { return connected_ || closed_; }, AnswerWait);
}

UdpTestClient::~UdpTestClient() {
  if (host_ != nullptr) {
    if (peer_ != nullptr && connected_ && !closed_) enet_peer_disconnect_now(peer_, 0);
    enet_host_destroy(host_);
  }
  enet_deinitialize();
}

bool UdpTestClient::Send(const std::string& bytes, bool reliable) {
  if (!connected_ || closed_) return false;
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(),
                         reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer_, 0, packet) != 0) {
    // ENet takes over the packet only when the send succeeds.
    enet_packet_destroy(packet);
    return false;
  }
  enet_host_flush(host_);
  return true;
}

std::optional<std::string> UdpTestClient::Read(std::chrono::milliseconds wait) {
  ServeUntil([this] { return !received_.empty() || closed_; }, wait);
  // The queue decides, not closed_, so packets that came before a disconnection can still be read.
  if (received_.empty()) return std::nullopt;
  std::string packet = std::move(received_.front());
  received_.pop_front();
  return packet;
}

bool UdpTestClient::WaitClosed(std::chrono::milliseconds wait) {
  ServeUntil([this] { return closed_; }, wait);
  return closed_;
}
