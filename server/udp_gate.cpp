/*
 * Answers hellos and screens connection attempts while storing nothing per source: a cookie is
 * recomputed from the source address and the clock when it must be checked. UdpGate sorts the
 * datagrams, and those for no peer are judged by ConnectCookie and ValidUdpCookie together. The
 * secret is the only shared state and is never changed.
 */
#include "udp_gate.h"

#include <glib.h>
#include <sys/random.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "rooms/udp_hello.h"
#include "server_limits.h"

namespace {

using Secret = std::array<guchar, 32>;

// One for the process, drawn from the kernel as it starts, never written anywhere.
Secret DrawSecret() {
  Secret drawn{};
  if (getrandom(drawn.data(), drawn.size(), 0) != static_cast<ssize_t>(drawn.size())) {
    throw std::runtime_error("no random bytes for the UDP cookies");
  }
  return drawn;
}
// Drawn in static initialisation, where a throw cannot be caught and ends the process. Cookies do
// not outlive a restart.
const Secret ProcessSecret = DrawSecret();

std::uint64_t SlotOf(std::chrono::steady_clock::time_point now) {
  return static_cast<std::uint64_t>(now.time_since_epoch() / limits::UdpCookieSlot);
}

// The fields are hashed as they stand in memory, since the same process makes and checks the
// cookie. The digest's first 4 bytes are kept, to fit the 32-bit data of a CONNECT.
std::uint32_t CookieOfSlot(const ENetAddress& source, std::uint64_t slot) {
  GHmac* hmac = g_hmac_new(G_CHECKSUM_SHA256, ProcessSecret.data(), ProcessSecret.size());
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(&source.host), sizeof source.host);
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(&source.port), sizeof source.port);
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(&slot), sizeof slot);
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_hmac_get_digest(hmac, digest.data(), &length);
  g_hmac_unref(hmac);
  std::uint32_t cookie = 0;
  std::memcpy(&cookie, digest.data(), sizeof cookie);
  return cookie;
}

// The cookie a datagram for no peer carries when it is ENet's CONNECT; nothing when it is not
// one (or is compressed, which this host never takes).
std::optional<std::uint32_t> ConnectCookie(std::string_view datagram) {
  ENetProtocolHeader header{};
  if (datagram.size() < sizeof header.peerID) return std::nullopt;
  std::memcpy(&header.peerID, datagram.data(), sizeof header.peerID);
  const enet_uint16 field = ENET_NET_TO_HOST_16(header.peerID);
  if ((field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0) return std::nullopt;
  // The header is 4 bytes with a sent time, 2 without. The host sets no checksum callback; setting
  // one would put 4 more bytes before the command and break this offset.
  const std::size_t headerBytes = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0
                                      ? sizeof(ENetProtocolHeader)
                                      : sizeof header.peerID;
  ENetProtocolConnect connect{};
  if (datagram.size() < headerBytes + sizeof connect) return std::nullopt;
  std::memcpy(&connect, datagram.data() + headerBytes, sizeof connect);
  if ((connect.header.command & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) {
    return std::nullopt;
  }
  return ENET_NET_TO_HOST_32(connect.data);
}

bool ForNoPeer(std::string_view datagram) {
  enet_uint16 field = 0;
  // Too short to name a peer: treated as for none, so ConnectCookie finds nothing and the gate
  // drops it.
  if (datagram.size() < sizeof field) return true;
  std::memcpy(&field, datagram.data(), sizeof field);
  // Leaves the low twelve bits: 0x8FFF, a sent-time flag and no peer, gives 0xFFF, ENet's number
  // for no peer.
  const auto peer = ENET_NET_TO_HOST_16(field) &
                    ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  return peer == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

void Answer(ENetHost* host, const std::string& answer) {
  ENetBuffer buffer{};
  buffer.data = const_cast<char*>(answer.data());
  buffer.dataLength = answer.size();
  enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
}

// The cookie for `source` in the slot `now` falls in.
std::uint32_t UdpCookie(const ENetAddress& source, std::chrono::steady_clock::time_point now) {
  return CookieOfSlot(source, SlotOf(now));
}

// True when `cookie` is `source`'s in the slot of `now` or the one before.
bool ValidUdpCookie(const ENetAddress& source, std::uint32_t cookie,
                    std::chrono::steady_clock::time_point now) {
  const std::uint64_t slot = SlotOf(now);
  // A cookie made in slot 7 still passes in slot 8 and fails in slot 9, so one handed out just
  // before a slot ends stays usable for a whole slot more.
  return cookie == CookieOfSlot(source, slot) || cookie == CookieOfSlot(source, slot - 1);
}

}  // namespace

int UdpGate(ENetHost* host, ENetEvent* /*event*/) {
  const std::string_view datagram(reinterpret_cast<const char*>(host->receivedData),
                                  host->receivedDataLength);
  const auto now = std::chrono::steady_clock::now();
  if (IsUdpHello(datagram)) {
    Answer(host, PrintUdpCookieAnswer(UdpCookie(host->receivedAddress, now)));
    return 1;
  }
  if (!ForNoPeer(datagram)) return 0;
  const auto cookie = ConnectCookie(datagram);
  return cookie && ValidUdpCookie(host->receivedAddress, *cookie, now) ? 0 : 1;
}
