#pragma once
// A member's network figures as one line of text: the runner's long form (--stats, on standard
// error) and the short form a window or a page shows under the game's screen on demand,
// renewed each second.
#include <cstdint>
#include <optional>
#include <string>

#include "online/network_stats.h"

// "stats at 4.0 s: seat 1 round trip 48.2 ms, 12 ms ahead; a second: 0.5 goings back, 2.0 ticks
// played again, 1520 bytes sent, 3010 received", the rates from `from` to `now`; `when` says
// which span ("at 4.0 s", "over 9.1 s").
std::string StatsLine(const std::string& when, const NetworkStats& now, const NetworkRates& rates);

// "h2 48 ms +12 | h3 81 ms -5 | zpet 0.5/s | ven 1.5 sem 3.0 kB/s": each other seat's round trip
// and this machine's lead over it, goings back and kilobytes a second; short enough for the
// 80 columns of the line under the screen with two other seats.
std::string ShortStatsLine(const NetworkStats& now, const NetworkRates& rates);

// The short line renewed once a second of real time while it is shown, each time with the
// rates over the second just past.
class RenewedStatsLine {
 public:
  // Shown until the first second has been counted.
  static constexpr const char* Counting = "...";

  // Takes the figures of this moment: true when a second has passed since the last line (or
  // since the first figures) and Line() says the new one.
  bool Renew(const NetworkStats& now);
  const std::string& Line() const { return Shown; }
  // When the next line is due, on the figures' clock; -1 before the first figures.
  std::int64_t DueMicros() const;
  // Whether figures taken at `nowMicros` are wanted: the first, or a second after the last
  // line. The figures cost a look at every seat, so a caller polled often asks first.
  bool Wanted(std::int64_t nowMicros) const { return !Last || nowMicros >= DueMicros(); }
  // Put away: the next figures start the count again.
  void Reset();

 private:
  std::optional<NetworkStats> Last;
  std::string Shown = Counting;
};
