/*
 * Turns two snapshots of running totals into rates, dividing each total's growth by the real
 * seconds between them.
 */
#include "online/network_stats.h"

NetworkRates RatesBetween(const NetworkStats& from, const NetworkStats& to) {
  NetworkRates rates;
  rates.Seconds = static_cast<double>(to.AtMicros - from.AtMicros) / 1e6;
  // With no time between them, or the snapshots swapped, the rates stay 0 and nothing is divided
  // by zero.
  if (rates.Seconds <= 0) return rates;
  auto perSecond = [&](std::int64_t earlier, std::int64_t later) {
    return static_cast<double>(later - earlier) / rates.Seconds;
  };
  rates.GoingsBack = perSecond(from.Counts.Rollbacks, to.Counts.Rollbacks);
  rates.TicksPlayedAgain = perSecond(from.Counts.TicksPlayedAgain, to.Counts.TicksPlayedAgain);
  rates.BytesSent = perSecond(from.Counts.BytesSent, to.Counts.BytesSent);
  rates.BytesReceived = perSecond(from.Counts.BytesReceived, to.Counts.BytesReceived);
  return rates;
}
