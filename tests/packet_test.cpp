// The online packet: what one machine sends the others, read back exactly, and everything but a
// well-formed packet within the limits refused.
#include "online/packet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Packet Full() {
  Packet packet;
  packet.ConfirmedMs = 12'345;
  packet.ClockMs = 12'400;
  packet.Waiting = true;
  packet.SentMicros = 987'654'321;
  packet.Echoes[1] = {123'456, 789};
  packet.Echoes[3] = {0, 0};
  packet.Seed = 4242;
  packet.Received = {0, 7, 0, 3};
  packet.FirstSequence = 5;
  // Times may repeat but not run backwards: two keys share 12'346. The keys include both
  // characters and a bare scan code, so both kinds are read back.
  packet.Keys = {{12'346, PcKey::Character('w')},
                 {12'346, PcKey::WithScan(72)},
                 {12'400, PcKey::Character(27)}};
  packet.Digest = GameDigest{12'000, 0xDEADBEEF};
  return packet;
}

void ExpectSame(const Packet& a, const Packet& b) {
  EXPECT_EQ(a.ConfirmedMs, b.ConfirmedMs);
  EXPECT_EQ(a.ClockMs, b.ClockMs);
  EXPECT_EQ(a.Waiting, b.Waiting);
  EXPECT_EQ(a.SentMicros, b.SentMicros);
  // Seats count from 1, so slot 0 of these arrays is not compared.
  for (int seat = 1; seat <= MaxSeats; ++seat) {
    EXPECT_EQ(a.Echoes[seat].SentMicros, b.Echoes[seat].SentMicros) << seat;
    EXPECT_EQ(a.Echoes[seat].HeldMicros, b.Echoes[seat].HeldMicros) << seat;
    EXPECT_EQ(a.Received[seat], b.Received[seat]) << seat;
  }
  EXPECT_EQ(a.Seed, b.Seed);
  EXPECT_EQ(a.FirstSequence, b.FirstSequence);
  // ASSERT leaves this helper before the loop could index past the end of a shorter list; it does
  // not end the calling test. The check on Digest below guards its dereference likewise.
  ASSERT_EQ(a.Keys.size(), b.Keys.size());
  for (std::size_t i = 0; i < a.Keys.size(); ++i) {
    EXPECT_EQ(a.Keys[i].AtMs, b.Keys[i].AtMs);
    EXPECT_EQ(a.Keys[i].Key.Extended, b.Keys[i].Key.Extended);
    EXPECT_EQ(a.Keys[i].Key.Char, b.Keys[i].Key.Char);
    EXPECT_EQ(a.Keys[i].Key.Scan, b.Keys[i].Key.Scan);
  }
  ASSERT_EQ(a.Digest.has_value(), b.Digest.has_value());
  if (a.Digest) {
    EXPECT_EQ(a.Digest->AtMs, b.Digest->AtMs);
    EXPECT_EQ(a.Digest->Value, b.Digest->Value);
  }
}

TEST(Packet, ReadsBackWhatWasWritten) {
  Packet progress;  // nothing final yet, no keys, nothing heard
  Packet most = Full();
  // Filling up with copies of the last key keeps the times in order, so this is a valid packet at
  // the key limit, and its bytes must still fit MaxPacketBytes.
  most.Keys.resize(MaxPacketKeys, most.Keys.back());
  for (const Packet& packet : {Full(), progress, most}) {
    const std::vector<std::uint8_t> bytes = EncodePacket(packet);
    EXPECT_LE(bytes.size(), MaxPacketBytes);
    std::string error;
    const auto read = DecodePacket(bytes, error);
    ASSERT_TRUE(read) << error;
    ExpectSame(*read, packet);
  }
  // The server keeps messages with keys or the seed for those who come later, by their first
  // byte.
  EXPECT_EQ(EncodePacket(Full()).front(), KeysMessage);
  EXPECT_EQ(EncodePacket(progress).front(), ProgressMessage);
  // A seed without any keys is enough to make it a KeysMessage.
  Packet seedOnly;
  seedOnly.Seed = 1;
  EXPECT_EQ(EncodePacket(seedOnly).front(), KeysMessage);
}

TEST(Packet, EveryCutIsRefused) {
  const std::vector<std::uint8_t> bytes = EncodePacket(Full());
  // Lengths run from 0 to one byte short of the whole, so the empty packet is tried as well. Each
  // refusal has to come with a reason.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::string error;
    EXPECT_FALSE(DecodePacket({bytes.data(), length}, error)) << length << " bytes";
    EXPECT_FALSE(error.empty());
  }
}

TEST(Packet, MalformedPacketsAreRefusedWithTheirReason) {
  const std::vector<std::uint8_t> good = EncodePacket(Full());
  struct Case {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    const char* Reason;
  };
  // Works on a copy, so good stays intact for the next row. The first three bytes are the type,
  // the version and the flags.
  auto changed = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  std::vector<std::uint8_t> trailing = good;
  trailing.push_back(0);
  Packet backwards = Full();
  // The times become 12'400, 12'346, 12'346. EncodePacket does not refuse a wrong order or too
  // many keys, which is what lets these bad packets be built; refusing them is left to
  // DecodePacket.
  std::swap(backwards.Keys[0], backwards.Keys[2]);
  Packet tooMany = Full();
  tooMany.Keys.resize(MaxPacketKeys + 1, tooMany.Keys.back());
  const std::vector<Case> cases = {
      {"another type", changed(0, 'X'), "not a packet"},
      {"another version", changed(1, 2), "unknown packet version"},
      {"unknown flags", changed(2, 0x80), "unknown flags"},
      {"a byte after the end", trailing, "bytes after the end"},
      {"keys running backwards", EncodePacket(backwards), "keys out of order"},
      {"too many keys", EncodePacket(tooMany), "too many keys"},
      {"too long", std::vector<std::uint8_t>(MaxPacketBytes + 1, 'K'), "packet too long"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodePacket(c.Bytes, error)) << c.What;
    EXPECT_EQ(error, c.Reason) << c.What;
  }
}

}  // namespace
