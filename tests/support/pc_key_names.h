#pragma once
// How the key-table tests write what a key gives: a character, character 0 and a scan code, or
// nothing; and how a failure shows it.
#include <cstdint>
#include <optional>
#include <string>

#include "services/backend.h"

inline std::optional<PcKey> Ch(char c) {
  return PcKey::Character(static_cast<std::uint8_t>(c));
}

inline std::optional<PcKey> Sc(std::uint8_t scan) {
  return PcKey::WithScan(scan);
}

inline std::string Describe(const std::optional<PcKey>& key) {
  if (!key) return "nothing";
  if (key->Extended) return "0," + std::to_string(key->Scan);
  return std::to_string(key->Char);
}
