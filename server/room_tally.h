#pragma once
// What the rooms have done since the server started, counted where it happens and read by
// /metrics; plain counters, as everything runs on the server's one thread.
#include <cstdint>

struct RoomTally {
  std::uint64_t Opened = 0;
  std::uint64_t Ended = 0;
  // Binary messages members sent to their rooms (over a WebSocket or a UDP path), and their bytes.
  std::uint64_t MessagesIn = 0;
  std::uint64_t BytesIn = 0;
  // The copies relayed to other members, and their bytes (the seat's byte included).
  std::uint64_t MessagesOut = 0;
  std::uint64_t BytesOut = 0;
  std::uint64_t PathsAttached = 0;
  std::uint64_t Reopened = 0;  // rooms opened again by their host after their process was lost
};

// Who is in the rooms at one moment.
struct RoomCensus {
  std::uint64_t Rooms = 0;
  std::uint64_t Seated = 0;
  std::uint64_t Watchers = 0;
  std::uint64_t Paths = 0;  // seats with a UDP path
};
