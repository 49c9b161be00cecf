#pragma once
// What a seated page asks before it opens its data channels: GET /ice?room=CODE with its seat's
// token as "Authorization: Bearer TOKEN" (not in the address, which proxies log), answered
// with the ICE servers its connections use, as JSON: {"iceServers":[...]}, each entry an
// RTCIceServer with time-limited credentials for the TURN server, or none without one. Anyone
// else gets no credentials: a TURN server relays whatever its users send.
#include <boost/beast/http/status.hpp>
#include <cstdint>
#include <string>
#include <string_view>

struct ServerState;

inline constexpr std::string_view IcePath = "/ice";

struct IceAnswer {
  boost::beast::http::status Status;
  std::string Body;  // JSON when the status is 200, else a line of text
};

// The answer to a request for `target` (path and query) with that `authorization` header, at
// `now` (seconds since 1970).
IceAnswer AnswerIce(const ServerState& state, std::string_view target,
                    std::string_view authorization, std::int64_t now);
