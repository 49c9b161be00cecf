#pragma once
// What one machine sends the others, parsed in this one place: at most one message a tick and
// one at once for a key typed, one every 100 ms when it has nothing new to say.
// Keys: the sender's keys from a sequence number on, each stamped with the moment it enters
// the keyboard; over a lossy link every key not yet acknowledged by all goes again, so a lost
// message costs no key. Progress: how far the sender's keys are final, how far its clock has
// run, how many keys it holds from each seat, and now and then a digest of its game at a
// moment every machine has confirmed.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rooms/seats.h"
#include "rooms/stamped_message.h"
#include "services/backend.h"

// A packet is one member's binary message to the room (rooms/stamped_message.h): its type byte
// KeysMessage when it carries keys or the host's seed, else ProgressMessage.
inline constexpr std::size_t MaxPacketBytes = MaxPeerMessageBytes;
inline constexpr std::size_t MaxPacketKeys = 64;

struct TimedKey {
  std::int64_t AtMs = 0;
  PcKey Key;
};

struct GameDigest {
  std::int64_t AtMs = 0;
  std::uint32_t Value = 0;
};

// When a machine last heard from a seat: that seat's send time, and how long ago it came.
struct Echo {
  std::int64_t SentMicros = -1;  // -1: nothing heard yet
  std::uint32_t HeldMicros = 0;
};

struct Packet {
  std::int64_t ConfirmedMs = -1;  // no key of the sender's at or before this is still to come
  std::int64_t ClockMs = 0;       // the sender's game clock as it sent this
  bool Waiting = false;           // its program waits for a key: its clock stands still
  std::int64_t SentMicros = 0;    // the sender's real clock, for the others' round trips
  std::array<Echo, MaxSeats + 1> Echoes{};             // slot 0 unused
  std::optional<std::uint32_t> Seed;                   // the host's, for the whole run
  std::array<std::uint32_t, MaxSeats + 1> Received{};  // keys held from seat 1..3 (slot 0 unused)
  std::uint32_t FirstSequence = 0;                     // the number of Keys[0]
  std::vector<TimedKey> Keys;                          // at most MaxPacketKeys, in order
  std::optional<GameDigest> Digest;
};

std::vector<std::uint8_t> EncodePacket(const Packet& packet);
// Nullopt, with the reason, for anything but a well-formed packet within the limits.
std::optional<Packet> DecodePacket(std::span<const std::uint8_t> bytes, std::string& error);
