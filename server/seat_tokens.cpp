/*
 * Makes seat tokens and recomputes them to check them, keeping no list of those given out. The
 * constructors fill one 32-byte key, from the kernel or from a secret's digest; New and Opens then
 * both go through Mac, so a token opens only under the key that made it.
 */
#include "seat_tokens.h"

#include <glib.h>
#include <sys/random.h>

#include <stdexcept>

#include "random_text.h"
#include "rooms/room_messages.h"
#include "same_secret.h"

SeatTokens::SeatTokens() {
  if (getrandom(key_.data(), key_.size(), 0) != static_cast<ssize_t>(key_.size())) {
    throw std::runtime_error("no random bytes for the seat tokens");
  }
}

// Any length of secret becomes the MAC's key through SHA-256, so a short one is not padded.
SeatTokens::SeatTokens(std::string_view secret) {
  if (secret.size() < MinSecretBytes) throw std::invalid_argument("the room secret is too short");
  gsize length = key_.size();
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(secret.data()),
                    static_cast<gssize>(secret.size()));
  g_checksum_get_digest(sum, key_.data(), &length);
  g_checksum_free(sum);
}

std::string SeatTokens::Mac(std::string_view code, int seat, std::string_view lock) const {
  // The colons keep the parts apart: without them, code "AB1" with seat 2 and code "AB" with seat
  // 12 would both begin "AB12" and could share a MAC.
  const std::string text = std::string(code) + ':' + std::to_string(seat) + ':' + std::string(lock);
  GHmac* hmac = g_hmac_new(G_CHECKSUM_SHA256, key_.data(), key_.size());
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(text.data()),
                static_cast<gssize>(text.size()));
  std::string hex = g_hmac_get_string(hmac);
  g_hmac_unref(hmac);
  return hex.substr(0, SeatTokenLength - SeatLockLength);
}

std::string SeatTokens::New(std::string_view code, int seat) const {
  std::string lock = RandomText(SeatTokenDigits, SeatLockLength);
  return lock + Mac(code, seat, lock);
}

bool SeatTokens::Opens(std::string_view code, int seat, std::string_view token) const {
  // The form is checked first, since taking the part after the lock from a shorter token would
  // throw.
  if (!IsSeatToken(token)) return false;
  return SameSecret(token.substr(SeatLockLength), Mac(code, seat, LockOf(token)));
}

std::string_view SeatTokens::LockOf(std::string_view token) {
  return token.substr(0, SeatLockLength);
}
