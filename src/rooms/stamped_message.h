#pragma once
// A member's binary message, [type][rest], as the server relays it to the others: stamped,
// [type][sender's seat][rest], the seat written by the server alone. The type byte tells the
// server what to do with it; the rest is the members' own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest binary message a member may send, its type byte included.
inline constexpr std::size_t MaxPeerMessageBytes = 1024;
// The longest stamped message the server sends.
inline constexpr std::size_t MaxStampedMessageBytes = MaxPeerMessageBytes + 1;

// A message with keys (or the host's seed) is kept by the server for watchers who join later;
// one with progress only is passed on and forgotten.
inline constexpr std::uint8_t KeysMessage = 'K';
inline constexpr std::uint8_t ProgressMessage = 'T';

// `message` as the server relays it from `seat`.
std::string StampedMessage(std::string_view message, int seat);
