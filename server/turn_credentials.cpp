/*
 * Signs the username text with HMAC-SHA1 through GLib and base64-encodes the digest, so the
 * username must be complete before it is hashed.
 */
#include "turn_credentials.h"

#include <glib.h>

#include <array>

TurnCredentials TurnCredentialsFor(std::string_view secret, std::int64_t expiry,
                                   std::string_view id) {
  TurnCredentials credentials;
  credentials.Username = std::to_string(expiry) + ":" + std::string(id);
  GHmac* hmac =
      g_hmac_new(G_CHECKSUM_SHA1, reinterpret_cast<const guchar*>(secret.data()), secret.size());
  g_hmac_update(hmac, reinterpret_cast<const guchar*>(credentials.Username.data()),
                static_cast<gssize>(credentials.Username.size()));
  std::array<guint8, 20> digest{};
  // Room in the buffer going in, bytes written coming out: SHA-1's 20, which make a 28-character
  // password.
  gsize length = digest.size();
  g_hmac_get_digest(hmac, digest.data(), &length);
  g_hmac_unref(hmac);
  gchar* encoded = g_base64_encode(digest.data(), length);
  credentials.Password = encoded;
  g_free(encoded);
  return credentials;
}
