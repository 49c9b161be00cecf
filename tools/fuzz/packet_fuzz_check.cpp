/*
 * Decodes the bytes as one packet, checks its limits and its exact re-encoding, then merges its
 * keys through a KeyStream. A packet refused with a reason passes at once and meets none of the
 * later rules.
 */
#include "fuzz/packet_fuzz_check.h"

#include <tuple>

#include "online/key_stream.h"
#include "online/packet.h"

std::string CheckPacket(const std::uint8_t* data, std::size_t size) {
  std::string error;
  const auto packet = DecodePacket({data, size}, error);
  if (!packet) return error.empty() ? "refused without a reason" : std::string();
  if (size > MaxPacketBytes) return "read a packet over the limit";
  if (packet->Keys.size() > MaxPacketKeys) return "read more keys than a packet holds";
  // Comparing bytes, not fields, means two different inputs cannot both pass as the same packet.
  if (EncodePacket(*packet) != std::vector<std::uint8_t>(data, data + size)) {
    return "written back to other bytes";
  }
  // The same keys from two seats, as a hostile peer could send them.
  KeyStream stream;
  // Only seat 1 has a confirmed time, set before its keys are added, so the last loop tests that
  // seat alone.
  stream.Confirm(1, packet->ConfirmedMs);
  stream.Add(1, packet->FirstSequence, packet->Keys);
  stream.Add(2, 0, packet->Keys);
  const std::vector<SeatedKey> merged = stream.Between(-1, INT64_MAX);
  for (std::size_t i = 1; i < merged.size(); ++i) {
    const SeatedKey& a = merged[i - 1];
    const SeatedKey& b = merged[i];
    // Equal neighbours fail too. At the same AtMs, seat 1 comes before seat 2.
    if (std::tie(a.AtMs, a.Seat, a.Sequence) >= std::tie(b.AtMs, b.Seat, b.Sequence)) {
      return "the merged stream out of order";
    }
  }
  for (const SeatedKey& key : merged) {
    if (key.Seat == 1 && key.AtMs <= packet->ConfirmedMs) return "a key before its confirmation";
  }
  return {};
}
