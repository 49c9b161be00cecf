/*
 * Turns network figures and rates into text, as a long English line or a short one for the screen.
 * Both lines list the other seats first and the rates after them. RenewedStatsLine keeps the
 * figures behind its last line and works out the next rates from those to the present ones.
 */
#include "backends/shared/network_stats_line.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// The word carries the direction, so the sign is dropped: -5 gives "5 ms behind".
std::string Distance(std::int64_t aheadMs) {
  if (aheadMs == 0) return "level";
  return std::to_string(std::llabs(aheadMs)) + " ms " + (aheadMs > 0 ? "ahead" : "behind");
}

std::string Signed(std::int64_t value) {
  std::string text = value > 0 ? "+" : "";
  text += std::to_string(value);
  return text;
}

}  // namespace

std::string StatsLine(const std::string& when, const NetworkStats& now, const NetworkRates& rates) {
  std::string line = "stats " + when + ":";
  for (const SeatFigures& seat : now.Others) {
    line += " seat " + std::to_string(seat.Seat) + " round trip " +
            Fixed(static_cast<double>(seat.RoundTripMicros) / 1000, 1) + " ms, " +
            Distance(seat.AheadMs) + ";";
  }
  line += " a second: " + Fixed(rates.GoingsBack, 1) + " goings back, " +
          Fixed(rates.TicksPlayedAgain, 1) + " ticks played again, " + Fixed(rates.BytesSent, 0) +
          " bytes sent, " + Fixed(rates.BytesReceived, 0) + " received";
  return line;
}

std::string ShortStatsLine(const NetworkStats& now, const NetworkRates& rates) {
  std::string line;
  for (const SeatFigures& seat : now.Others) {
    line += "h";
    line += std::to_string(seat.Seat);
    line += ' ';
    // Adding half a millisecond rounds to the nearest: 48,600 microseconds give 49, 48,200 give
    // 48.
    line += std::to_string((seat.RoundTripMicros + 500) / 1000);
    line += " ms ";
    line += Signed(seat.AheadMs);
    line += " | ";
  }
  line += "zpet ";
  line += Fixed(rates.GoingsBack, 1);
  line += "/s | ven ";
  line += Fixed(rates.BytesSent / 1000, 1);
  line += " sem ";
  line += Fixed(rates.BytesReceived / 1000, 1);
  line += " kB/s";
  return line;
}

namespace {

// The figures are rates over this much real time.
constexpr std::int64_t RenewEveryMicros = 1'000'000;

}  // namespace

bool RenewedStatsLine::Renew(const NetworkStats& now) {
  // A rate needs two sets of figures, so the first set only starts the count and the placeholder
  // stays.
  if (!Last) {
    Last = now;
    return false;
  }
  if (now.AtMicros - Last->AtMicros < RenewEveryMicros) return false;
  Shown = ShortStatsLine(now, RatesBetween(*Last, now));
  // The next second counts from these figures, so a late call moves the following due time too.
  Last = now;
  return true;
}

std::int64_t RenewedStatsLine::DueMicros() const {
  return Last ? Last->AtMicros + RenewEveryMicros : -1;
}

void RenewedStatsLine::Reset() {
  Last.reset();
  Shown = Counting;
}
