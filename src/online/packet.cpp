/*
 * Turns a Packet into bytes and back, field by field in one fixed order that encoder and decoder
 * must share, since nothing in the bytes names a field. Flag bits say whether a seed and a digest
 * are present and carry the waiting state. The encoder writes what it is given unchecked; the
 * decoder tests the fields as it reads and stops at the first bad one, so its caller gets a whole
 * packet or a reason, not a part. A change of layout has to be made on both sides.
 */
#include "online/packet.h"

namespace {

constexpr std::uint8_t Version = 1;
constexpr std::uint8_t ExtendedFlag = 1;
constexpr std::uint8_t DigestFlag = 1;
constexpr std::uint8_t SeedFlag = 2;
constexpr std::uint8_t WaitingFlag = 4;
// Far beyond any evening's game clock, well inside what the clocks convert safely.
constexpr std::int64_t MaxMs = std::int64_t{1} << 40;
// Half of what a signed 64-bit number holds, so a value up to here survives the cast from unsigned
// and still has room for the one added or taken off for "nothing heard".
constexpr std::int64_t MaxMicros = std::int64_t{1} << 62;

class Writer {
 public:
  void Byte(std::uint8_t value) { Bytes.push_back(value); }
  void Number(std::uint64_t value, int bytes) {
    // Low byte first whatever the machine's own order: 0x0102 in two bytes goes out as 02 01. Bits
    // above the asked width are dropped.
    for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  std::vector<std::uint8_t> Bytes;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}
  bool Byte(std::uint8_t& value) {
    if (Next >= Bytes.size()) return false;
    value = Bytes[Next++];
    return true;
  }
  // Cut short, it returns false with the value part filled, so callers must not use it then.
  bool Number(std::uint64_t& value, int bytes) {
    value = 0;
    for (int i = 0; i < bytes; ++i) {
      std::uint8_t byte = 0;
      if (!Byte(byte)) return false;
      value |= std::uint64_t{byte} << (8 * i);
    }
    return true;
  }
  bool Moment(std::int64_t& ms) {
    std::uint64_t value = 0;
    // Compared while still unsigned: a number with its top bit set is refused here instead of
    // turning negative in the cast.
    if (!Number(value, 8) || value > static_cast<std::uint64_t>(MaxMs)) return false;
    ms = static_cast<std::int64_t>(value);
    return true;
  }
  bool Micros(std::int64_t& micros) {
    std::uint64_t value = 0;
    if (!Number(value, 8) || value > static_cast<std::uint64_t>(MaxMicros)) return false;
    micros = static_cast<std::int64_t>(value);
    return true;
  }
  bool AtEnd() const { return Next == Bytes.size(); }

 private:
  std::span<const std::uint8_t> Bytes;
  std::size_t Next = 0;
};

std::optional<Packet> Refuse(std::string& error, const char* why) {
  error = why;
  return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> EncodePacket(const Packet& packet) {
  Writer out;
  // The seed alone makes it a keys message, so that the server keeps it too; the decoder refuses a
  // type that disagrees.
  out.Byte(packet.Keys.empty() && !packet.Seed ? ProgressMessage : KeysMessage);
  out.Byte(Version);
  out.Byte((packet.Digest ? DigestFlag : 0) | (packet.Seed ? SeedFlag : 0) |
           (packet.Waiting ? WaitingFlag : 0));
  // -1 (nothing final yet) travels as 0 with the moments one up.
  out.Number(static_cast<std::uint64_t>(packet.ConfirmedMs + 1), 8);
  out.Number(static_cast<std::uint64_t>(packet.ClockMs), 8);
  out.Number(static_cast<std::uint64_t>(packet.SentMicros), 8);
  for (int seat = 1; seat <= MaxSeats; ++seat) {
    // One up, like the confirmed moment: -1 travels as 0, and the decoder takes the one off again.
    out.Number(static_cast<std::uint64_t>(packet.Echoes[seat].SentMicros + 1), 8);
    out.Number(packet.Echoes[seat].HeldMicros, 4);
  }
  if (packet.Seed) out.Number(*packet.Seed, 4);
  for (int seat = 1; seat <= MaxSeats; ++seat) out.Number(packet.Received[seat], 4);
  out.Number(packet.FirstSequence, 4);
  // The count has a single byte, so the caller keeps Keys within MaxPacketKeys; the decoder
  // refuses more.
  out.Byte(static_cast<std::uint8_t>(packet.Keys.size()));
  for (const TimedKey& key : packet.Keys) {
    out.Number(static_cast<std::uint64_t>(key.AtMs), 8);
    out.Byte(key.Key.Extended ? ExtendedFlag : 0);
    out.Byte(key.Key.Extended ? key.Key.Scan : key.Key.Char);
  }
  if (packet.Digest) {
    out.Number(static_cast<std::uint64_t>(packet.Digest->AtMs), 8);
    out.Number(packet.Digest->Value, 4);
  }
  return out.Bytes;
}

std::optional<Packet> DecodePacket(std::span<const std::uint8_t> bytes, std::string& error) {
  if (bytes.size() > MaxPacketBytes) return Refuse(error, "packet too long");
  Reader in(bytes);
  Packet packet;
  std::uint8_t type = 0;
  std::uint8_t version = 0;
  if (!in.Byte(type) || (type != KeysMessage && type != ProgressMessage)) {
    return Refuse(error, "not a packet");
  }
  if (!in.Byte(version) || version != Version) return Refuse(error, "unknown packet version");
  std::uint8_t flags = 0;
  // The three flags fill the values 0 to 7, so one comparison catches every unknown bit.
  if (!in.Byte(flags) || flags > (DigestFlag | SeedFlag | WaitingFlag)) {
    return Refuse(error, "unknown flags");
  }
  packet.Waiting = (flags & WaitingFlag) != 0;
  std::int64_t confirmed = 0;
  std::int64_t sent = 0;
  if (!in.Moment(confirmed) || !in.Moment(packet.ClockMs) || !in.Micros(sent)) {
    return Refuse(error, "bad moment");
  }
  packet.ConfirmedMs = confirmed - 1;
  packet.SentMicros = sent;
  for (int seat = 1; seat <= MaxSeats; ++seat) {
    std::int64_t echoed = 0;
    std::uint64_t held = 0;
    if (!in.Micros(echoed) || !in.Number(held, 4)) return Refuse(error, "cut short");
    packet.Echoes[seat] = {echoed - 1, static_cast<std::uint32_t>(held)};
  }
  if ((flags & SeedFlag) != 0) {
    std::uint64_t seed = 0;
    if (!in.Number(seed, 4)) return Refuse(error, "cut short");
    packet.Seed = static_cast<std::uint32_t>(seed);
  }
  for (int seat = 1; seat <= MaxSeats; ++seat) {
    std::uint64_t count = 0;
    if (!in.Number(count, 4)) return Refuse(error, "cut short");
    packet.Received[seat] = static_cast<std::uint32_t>(count);
  }
  std::uint64_t first = 0;
  std::uint8_t keys = 0;
  if (!in.Number(first, 4) || !in.Byte(keys)) return Refuse(error, "cut short");
  if (keys > MaxPacketKeys) return Refuse(error, "too many keys");
  if ((keys > 0 || packet.Seed) != (type == KeysMessage)) {
    return Refuse(error, "type does not match its keys");
  }
  // Added in 64 bits, so the sum cannot wrap: from 4294967290 five keys still pass, six are
  // refused.
  if (first + keys > UINT32_MAX) return Refuse(error, "key numbers run out");
  packet.FirstSequence = static_cast<std::uint32_t>(first);
  std::int64_t previous = 0;
  for (int i = 0; i < keys; ++i) {
    TimedKey key;
    std::uint8_t flags = 0;
    std::uint8_t code = 0;
    if (!in.Moment(key.AtMs) || !in.Byte(flags) || !in.Byte(code))
      return Refuse(error, "cut short");
    if (flags > ExtendedFlag) return Refuse(error, "unknown key flags");
    // Equal moments pass, as two keys may share one; only a step back in time is refused.
    if (key.AtMs < previous) return Refuse(error, "keys out of order");
    previous = key.AtMs;
    key.Key = flags == ExtendedFlag ? PcKey::WithScan(code) : PcKey::Character(code);
    packet.Keys.push_back(key);
  }
  if ((flags & DigestFlag) != 0) {
    GameDigest value;
    std::uint64_t crc = 0;
    if (!in.Moment(value.AtMs) || !in.Number(crc, 4)) return Refuse(error, "cut short");
    value.Value = static_cast<std::uint32_t>(crc);
    packet.Digest = value;
  }
  if (!in.AtEnd()) return Refuse(error, "bytes after the end");
  return packet;
}
