#pragma once
// The one narrow interface between the online game and a transport (the server's WebSocket
// relay, a WebRTC data channel, a simulated link in tests): send these bytes to the room, hand
// me what arrived. Any transport can be added without touching the online core.
#include <cstdint>
#include <span>
#include <vector>

struct Arrival {
  // RoomLost: the transport to the room is gone for good, and every other seat with it.
  // Interrupted: it broke and is being mended; Restored: mended, what was missed comes again
  // (messages sent meanwhile may be lost: the link is no longer reliable). Readmitted, after
  // the log a Restored brought: the others were told this seat had left meanwhile, so only its
  // keys that log holds are the game's, and its keys count again from now on.
  enum class Kind { Message, SeatArrived, SeatLeft, RoomLost, Interrupted, Restored, Readmitted };
  Kind What = Kind::Message;
  int Seat = 0;                     // the sender, as the server stamped it
  std::vector<std::uint8_t> Bytes;  // Message
};

class PeerLink {
 public:
  virtual ~PeerLink() = default;
  // To every other member of the room; may be lost on a lossy transport.
  virtual void Send(std::span<const std::uint8_t> bytes) = 0;
  // What came since the last call, in order of arrival. Never blocks.
  virtual std::vector<Arrival> Receive() = 0;
  // True when every message sent arrives, in order (the server's relay): keys then go once.
  virtual bool Reliable() const = 0;
};
