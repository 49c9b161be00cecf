#pragma once
// What /health answers a load balancer's check: 200 while the server takes new rooms, 503
// once it drains, so new hosts go to another process while its rooms play on.
#include <boost/beast/http/status.hpp>
#include <string_view>

#include "server_state.h"

inline constexpr std::string_view HealthPath = "/health";

struct Health {
  boost::beast::http::status Status;
  std::string_view Text;
};

inline Health HealthOf(const ServerState& state) {
  if (state.Draining) return {boost::beast::http::status::service_unavailable, "draining"};
  return {boost::beast::http::status::ok, "ok"};
}
