/*
 * Reads and prints the JSON control messages of a room, and puts a sender's seat into binary ones.
 * Both parsers first get an object with a string "op" from ObjectWithOp, look that name up in a
 * table, then check the fields that op needs. Parsing is strict: a missing field, a wrong type or
 * an extra key gives nullopt, never a half-filled result. The printers use the same tables and
 * write just the keys the parsers accept, so a key added on one side must be added on the other.
 */
#include "backends/shared/room_messages.h"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

#include "backends/shared/room_code.h"

namespace {

using Json = nlohmann::json;

constexpr std::array<std::pair<RoomOp, std::string_view>, 3> RequestNames{{
    {RoomOp::Host, "host"},
    {RoomOp::Join, "join"},
    {RoomOp::Watch, "watch"},
}};

constexpr std::array<std::pair<NoticeOp, std::string_view>, 5> NoticeNames{{
    {NoticeOp::Welcome, "welcome"},
    {NoticeOp::Arrived, "arrived"},
    {NoticeOp::Left, "left"},
    {NoticeOp::Refused, "refused"},
    {NoticeOp::LogFull, "log-full"},
}};

template <class Op, std::size_t N>
std::optional<Op> OpNamed(const std::array<std::pair<Op, std::string_view>, N>& names,
                          const std::string& name) {
  for (const auto& [op, opName] : names) {
    if (opName == name) return op;
  }
  return std::nullopt;
}

template <class Op, std::size_t N>
std::string NameOf(const std::array<std::pair<Op, std::string_view>, N>& names, Op op) {
  for (const auto& [each, name] : names) {
    if (each == op) return std::string(name);
  }
  return {};
}

// The object in `text` with its "op" a string, or nothing; no exception leaves the parser.
std::optional<Json> ObjectWithOp(std::string_view text) {
  // Checked before parsing, so an oversized text costs no parse.
  if (text.size() > MaxControlMessageBytes) return std::nullopt;
  // With exceptions off, malformed text comes back as a discarded value, which the next line turns
  // into nullopt.
  Json json = Json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  auto op = json.find("op");
  if (op == json.end() || !op->is_string()) return std::nullopt;
  return json;
}

// True when `json` has no key but those named.
bool OnlyKeys(const Json& json, std::initializer_list<std::string_view> keys) {
  for (const auto& item : json.items()) {
    bool known = false;
    for (std::string_view key : keys) known = known || item.key() == key;
    if (!known) return false;
  }
  return true;
}

std::optional<int> SeatIn(const Json& value) {
  // An integer is required, so 2.0 is refused although it equals a whole seat. Both ends of the
  // range below are allowed, WatcherSeat included; callers that want a player's seat must rule it
  // out themselves.
  if (!value.is_number_integer()) return std::nullopt;
  auto seat = value.get<long long>();
  if (seat < WatcherSeat || seat > MaxSeats) return std::nullopt;
  return static_cast<int>(seat);
}

}  // namespace

std::optional<RoomRequest> ParseRoomRequest(std::string_view text) {
  auto json = ObjectWithOp(text);
  if (!json) return std::nullopt;
  auto op = OpNamed(RequestNames, (*json)["op"].get<std::string>());
  if (!op) return std::nullopt;
  if (*op == RoomOp::Host) {
    // A host request names no room, so one that carries a "room" key is refused rather than having
    // the key ignored.
    if (!OnlyKeys(*json, {"op"})) return std::nullopt;
    return RoomRequest{*op, {}};
  }
  auto room = json->find("room");
  if (room == json->end() || !room->is_string() || !OnlyKeys(*json, {"op", "room"})) {
    return std::nullopt;
  }
  // The request keeps the code as NormalRoomCode returns it, not the text that was received.
  auto code = NormalRoomCode(room->get<std::string>());
  if (!code) return std::nullopt;
  return RoomRequest{*op, *code};
}

std::string PrintRoomRequest(const RoomRequest& request) {
  Json json = {{"op", NameOf(RequestNames, request.Op)}};
  if (request.Op != RoomOp::Host) json["room"] = request.Room;
  return json.dump();
}

std::optional<RoomNotice> ParseRoomNotice(std::string_view text) {
  auto json = ObjectWithOp(text);
  if (!json) return std::nullopt;
  auto op = OpNamed(NoticeNames, (*json)["op"].get<std::string>());
  if (!op) return std::nullopt;
  // Seat starts as WatcherSeat, which is what refused and log-full notices keep, having no seat of
  // their own.
  RoomNotice notice{*op, {}, WatcherSeat, {}, {}};
  switch (*op) {
    case NoticeOp::Welcome: {
      auto room = json->find("room");
      auto seat = json->find("seat");
      auto seats = json->find("seats");
      if (room == json->end() || !room->is_string() || seat == json->end() ||
          seats == json->end() || !seats->is_array() ||
          !OnlyKeys(*json, {"op", "room", "seat", "seats"})) {
        return std::nullopt;
      }
      auto code = NormalRoomCode(room->get<std::string>());
      auto own = SeatIn(*seat);
      // The receiver's own seat may be WatcherSeat, unlike the entries of "seats" below.
      if (!code || !own) return std::nullopt;
      notice.Room = *code;
      notice.Seat = *own;
      for (const Json& each : *seats) {
        auto taken = SeatIn(each);
        // One bad entry rejects the whole notice. An empty list passes, and repeated seats are
        // kept as they come.
        if (!taken || *taken == WatcherSeat) return std::nullopt;
        notice.Seats.push_back(*taken);
      }
      return notice;
    }
    case NoticeOp::Arrived:
    case NoticeOp::Left: {
      auto seat = json->find("seat");
      if (seat == json->end() || !OnlyKeys(*json, {"op", "seat"})) return std::nullopt;
      auto who = SeatIn(*seat);
      if (!who) return std::nullopt;
      notice.Seat = *who;
      return notice;
    }
    case NoticeOp::Refused: {
      auto reason = json->find("reason");
      if (reason == json->end() || !reason->is_string() || !OnlyKeys(*json, {"op", "reason"})) {
        return std::nullopt;
      }
      notice.Reason = reason->get<std::string>();
      return notice;
    }
    case NoticeOp::LogFull:
      if (!OnlyKeys(*json, {"op"})) return std::nullopt;
      return notice;
  }
  return std::nullopt;
}

std::string PrintRoomNotice(const RoomNotice& notice) {
  Json json = {{"op", NameOf(NoticeNames, notice.Op)}};
  switch (notice.Op) {
    case NoticeOp::Welcome:
      json["room"] = notice.Room;
      json["seat"] = notice.Seat;
      json["seats"] = notice.Seats;
      break;
    case NoticeOp::Arrived:
    case NoticeOp::Left:
      json["seat"] = notice.Seat;
      break;
    case NoticeOp::Refused:
      json["reason"] = notice.Reason;
      break;
    case NoticeOp::LogFull:
      break;
  }
  // Replaced, never thrown: a reason is the server's own text, but a dump must not fail.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Inserts the seat as the second byte and moves the rest up by one: bytes 05 10 20 with seat 2
// become 05 02 10 20. The message must hold at least one byte, since substr(1) throws
// std::out_of_range on an empty view.
std::string StampedMessage(std::string_view message, int seat) {
  std::string stamped;
  stamped.reserve(message.size() + 1);
  stamped += message.substr(0, 1);
  stamped += static_cast<char>(seat);
  stamped += message.substr(1);
  return stamped;
}
