#pragma once
// A member's network figures as one line of text: the runner's long form (--stats, on standard
// error) and the short form a window or a page shows under the game's screen on demand.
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
