#pragma once
// What the server does, in the Prometheus text format, for /metrics.
#include <string>

struct ServerState;

// The type of /metrics' answer, the text format's version 0.0.4.
inline constexpr const char* MetricsType = "text/plain; version=0.0.4; charset=utf-8";

// The server's rooms, members, messages, refusals and UDP paths now.
std::string MetricsText(const ServerState& state);
