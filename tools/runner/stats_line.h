#pragma once
// The runner's line of network figures (--stats), on standard error.
#include <string>

#include "online/network_stats.h"

// "stats at 4.0 s: seat 1 round trip 48.2 ms, 12 ms ahead; a second: 0.5 goings back, 2.0 ticks
// played again, 1520 bytes sent, 3010 received", the rates from `from` to `now`; `when` says
// which span ("at 4.0 s", "over 9.1 s").
std::string StatsLine(const std::string& when, const NetworkStats& now, const NetworkRates& rates);
