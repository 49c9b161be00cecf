#pragma once
// Time-limited credentials for a TURN server that shares a secret with this one (a TURN
// server's "REST" form): the username is "EXPIRY:ID", EXPIRY in seconds since 1970, and the
// password base64(HMAC-SHA1(secret, username)), so the TURN server checks them without asking
// anyone, and refuses them once EXPIRY has passed.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// A TURN server pages may relay their data channels through (--turn-url, --turn-secret-file).
struct TurnServer {
  std::string Url;     // turn:HOST:PORT, as a page's RTCIceServer names it
  std::string Secret;  // shared with it
};

struct TurnCredentials {
  std::string Username;
  std::string Password;
};

// How long credentials handed out hold: longer than a room plays (its log holds about an hour).
inline constexpr std::chrono::hours TurnCredentialLifetime{12};

// Credentials for `id` that expire at `expiry` (seconds since 1970).
TurnCredentials TurnCredentialsFor(std::string_view secret, std::int64_t expiry,
                                   std::string_view id);
