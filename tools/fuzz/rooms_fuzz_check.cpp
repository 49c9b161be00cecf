/*
 * Puts one input through four checks, three for the text readers and one for StampedMessage, and
 * returns the first broken rule. The first three take a refusal by the reader as a pass and test
 * just what was accepted, up to printing it and reading it back. The checks share no state, so
 * their order decides only which broken rule is reported.
 */
#include "fuzz/rooms_fuzz_check.h"

#include <exception>
#include <string_view>

#include "rooms/room_code.h"
#include "rooms/room_messages.h"

namespace {

std::string CheckRequest(std::string_view text) {
  auto request = ParseRoomRequest(text);
  if (!request) return {};
  if (text.size() > MaxControlMessageBytes) return "a request over the size limit was read";
  bool named = request->Op != RoomOp::Host;
  // Broken both ways: a Host request that has a room, or another op that has none.
  if (named != !request->Room.empty()) return "a request's room does not fit its op";
  if (named && NormalRoomCode(request->Room) != request->Room) {
    return "a request's room is not a normal code";
  }
  if (ParseRoomRequest(PrintRoomRequest(*request)) != request) {
    return "a request printed does not read back the same";
  }
  return {};
}

std::string CheckAttach(std::string_view text) {
  auto attach = ParseAttachRequest(text);
  if (!attach) return {};
  if (text.size() > MaxControlMessageBytes) return "an attach over the size limit was read";
  if (NormalRoomCode(attach->Room) != attach->Room) return "an attach's room is not a normal code";
  if (!IsSeatToken(attach->Token)) return "an attach's token is no seat's token";
  if (ParseAttachRequest(PrintAttachRequest(*attach)) != attach) {
    return "an attach printed does not read back the same";
  }
  return {};
}

std::string CheckNotice(std::string_view text) {
  auto notice = ParseRoomNotice(text);
  if (!notice) return {};
  if (notice->Seat < WatcherSeat || notice->Seat > MaxSeats) return "a notice's seat is no seat";
  for (int seat : notice->Seats) {
    if (seat < HostSeat || seat > MaxSeats) return "a welcome lists a seat that is none";
  }
  std::string printed = PrintRoomNotice(*notice);
  // A reason may hold text JSON writes longer than it read (escapes): then it may not fit again.
  if (printed.size() <= MaxControlMessageBytes && ParseRoomNotice(printed) != notice) {
    return "a notice printed does not read back the same";
  }
  return {};
}

std::string CheckStamp(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > MaxPeerMessageBytes) return {};
  // The first byte also picks the seat, from 0 to MaxSeats. Without the cast a byte of 255 could
  // be a char of -1, whose remainder can be negative.
  int seat = static_cast<unsigned char>(bytes[0]) % (MaxSeats + 1);
  std::string stamped = StampedMessage(bytes, seat);
  // The size is compared first, which makes reading stamped[1] valid. For seat 2, "abc" must
  // become 'a', the byte 2, then "bc".
  if (stamped.size() != bytes.size() + 1 || stamped[0] != bytes[0] || stamped[1] != seat ||
      std::string_view(stamped).substr(2) != bytes.substr(1)) {
    return "a stamped message is not [type][seat][rest]";
  }
  return {};
}

}  // namespace

std::string CheckRoomMessage(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (auto check : {CheckRequest, CheckAttach, CheckNotice, CheckStamp}) {
      std::string broken = check(text);
      if (!broken.empty()) return broken;
    }
  } catch (const std::exception& thrown) {
    return std::string("an exception left the reader: ") + thrown.what();
  }
  return {};
}
