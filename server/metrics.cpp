/*
 * Turns the server's state into Prometheus text. Small helpers wrap single numbers as metric
 * families; MetricsText gathers them with the refusals, split by reason, and the relay histogram,
 * then serializes the whole list at once. Nothing is kept between calls, so each one reads the
 * state afresh.
 */
#include "metrics.h"

#include <prometheus/metric_family.h>
#include <prometheus/text_serializer.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "server_state.h"

namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// The value must go into the field that matches `type`, because the serializer picks the field to
// print by the family's type. Types other than Counter end up in the gauge field, so a histogram
// can't be built here.
MetricFamily One(const char* name, const char* help, MetricType type, double value) {
  ClientMetric metric;
  if (type == MetricType::Counter) {
    metric.counter.value = value;
  } else {
    metric.gauge.value = value;
  }
  return {name, help, type, {metric}};
}

// Prometheus values are doubles, so a count is exact up to 2^53 and rounded beyond that.
MetricFamily Counter(const char* name, const char* help, std::uint64_t value) {
  return One(name, help, MetricType::Counter, static_cast<double>(value));
}

MetricFamily Gauge(const char* name, const char* help, std::uint64_t value) {
  return One(name, help, MetricType::Gauge, static_cast<double>(value));
}

}  // namespace

std::string MetricsText(const ServerState& state) {
  // The census supplies what is true now, hence the gauges; the tally supplies running totals,
  // hence the counters.
  const RoomCensus census = state.Open.Census();
  const RoomTally& tally = state.Open.Tally();
  std::vector<MetricFamily> families{
      Gauge("orvan_rooms", "Rooms open now.", census.Rooms),
      Gauge("orvan_members", "Seated members in the rooms now.", census.Seated),
      Gauge("orvan_watchers", "Watchers in the rooms now.", census.Watchers),
      Gauge("orvan_udp_paths", "Seats with a UDP path attached now.", census.Paths),
      Gauge("orvan_draining", "1 while the server drains (told to stop), else 0.",
            state.Draining ? 1 : 0),
      Gauge("orvan_connections", "Connections open now (HTTP and WebSocket).", state.Connections),
      Counter("orvan_rooms_opened_total", "Rooms opened.", tally.Opened),
      Counter("orvan_rooms_ended_total", "Rooms ended (their last member gone).", tally.Ended),
      Counter("orvan_messages_received_total", "Binary messages members sent to their rooms.",
              tally.MessagesIn),
      Counter("orvan_message_bytes_received_total", "Bytes of those messages.", tally.BytesIn),
      Counter("orvan_messages_relayed_total", "Copies of those messages sent to other members.",
              tally.MessagesOut),
      Counter("orvan_message_bytes_relayed_total",
              "Bytes of those copies (the sender's seat included).", tally.BytesOut),
      Counter("orvan_udp_paths_attached_total", "UDP paths attached to a seat.",
              tally.PathsAttached),
  };
  // One family with a sample per reason, told apart by the `reason` label, so a new reason needs
  // no change here. Until something is refused it has no samples.
  MetricFamily refusals{"orvan_refusals_total",
                        "Members refused, by the reason they were told.",
                        MetricType::Counter,
                        {}};
  for (const auto& [reason, count] : state.Refusals.Counts()) {
    ClientMetric metric;
    metric.label.push_back({"reason", reason});
    metric.counter.value = static_cast<double>(count);
    refusals.metric.push_back(metric);
  }
  families.push_back(refusals);
  // Built in place because Gauge and Counter carry one number, while Collect returns a whole
  // histogram metric.
  families.push_back({"orvan_relay_seconds",
                      "Seconds from a member's message read to each copy's write to another "
                      "member.",
                      MetricType::Histogram,
                      {state.Latency.Collect()}});
  std::ostringstream text;
  prometheus::TextSerializer().Serialize(text, families);
  return text.str();
}
