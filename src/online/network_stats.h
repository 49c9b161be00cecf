#pragma once
// A machine's figures for its part in a room, as rollback sessions report them: how much it
// went back and sent and received since its game started, and, for each other seat it hears,
// the round trip and how far ahead of that seat it runs. Facts only; the place that shows them
// picks the words.
#include <cstdint>
#include <vector>

// Counted since the game started.
struct OnlineStats {
  int Rollbacks = 0;
  std::int64_t RolledBackMs = 0;  // game time played again, in all
  std::int64_t TicksPlayedAgain = 0;
  int Holds = 0;  // stops to wait for the others, each one the player sees
  int PacketsSent = 0;
  std::int64_t BytesSent = 0;
  std::int64_t BytesReceived = 0;  // of the others' messages
};

struct SeatFigures {
  int Seat = 0;
  std::int64_t RoundTripMicros = 0;  // 0 until one is measured
  std::int64_t AheadMs = 0;          // this machine's game ahead of that seat's; < 0 behind
};

struct NetworkStats {
  std::int64_t AtMicros = 0;  // on the machine's real clock
  OnlineStats Counts;
  std::vector<SeatFigures> Others;  // the seats present that have been heard from
};

// Per second of real time from `from` to `to`.
struct NetworkRates {
  double Seconds = 0;
  double GoingsBack = 0;
  double TicksPlayedAgain = 0;
  double BytesSent = 0;
  double BytesReceived = 0;
};
NetworkRates RatesBetween(const NetworkStats& from, const NetworkStats& to);
