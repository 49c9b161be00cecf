#pragma once
// Seat tokens a process can check without having drawn them: a lock drawn at random, then a MAC
// of the room's code, the seat and the lock under a secret the site's processes share
// (--room-secret-file). So a process that takes the name of one that died knows a room's host
// by its token alone, and a guest by its token and the lock the host brings.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class SeatTokens {
 public:
  // A secret of this process's own, drawn from the kernel: its tokens open nothing elsewhere.
  SeatTokens();
  // The site's secret, at least MinSecretBytes.
  explicit SeatTokens(std::string_view secret);

  static constexpr std::size_t MinSecretBytes = 16;

  // A new token for `seat` of the room `code`.
  std::string New(std::string_view code, int seat) const;
  // True when `token` was made for `seat` of `code` under this secret (in a time that does not
  // depend on how much of it is right).
  bool Opens(std::string_view code, int seat, std::string_view token) const;
  // The lock of a token (its first half).
  static std::string_view LockOf(std::string_view token);

 private:
  std::string Mac(std::string_view code, int seat, std::string_view lock) const;

  std::array<unsigned char, 32> key_{};
};
