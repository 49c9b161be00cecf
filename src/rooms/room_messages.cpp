#include "rooms/room_messages.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <utf8.h>

#include <array>
#include <string_view>
#include <utility>

#include "rooms/room_code.h"

namespace {

using Json = rapidjson::Document;
using JsonValue = rapidjson::Value;

constexpr std::array<std::pair<RoomOp, std::string_view>, 4> RequestNames{{
    {RoomOp::Host, "host"},
    {RoomOp::Join, "join"},
    {RoomOp::Watch, "watch"},
    {RoomOp::Rejoin, "rejoin"},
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
                          std::string_view name) {
  for (const auto& [op, opName] : names) {
    if (opName == name) return op;
  }
  return std::nullopt;
}

template <class Op, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Op, std::string_view>, N>& names, Op op) {
  for (const auto& [each, name] : names) {
    if (each == op) return name;
  }
  return {};
}

std::string_view TextOf(const JsonValue& value) {
  return {value.GetString(), value.GetStringLength()};
}

// The member of `object` named `key`, or null.
const JsonValue* Member(const JsonValue& object, std::string_view key) {
  for (const auto& member : object.GetObject()) {
    if (TextOf(member.name) == key) return &member.value;
  }
  return nullptr;
}

// True when `object` has no key but those named, and none twice.
bool OnlyKeys(const JsonValue& object, std::initializer_list<std::string_view> keys) {
  const auto members = object.GetObject();
  for (auto it = members.begin(); it != members.end(); ++it) {
    const std::string_view name = TextOf(it->name);
    bool known = false;
    for (std::string_view key : keys) known = known || name == key;
    if (!known) return false;
    for (auto before = members.begin(); before != it; ++before) {
      if (TextOf(before->name) == name) return false;
    }
  }
  return true;
}

// `text` as an object with its "op" a string, or false; valid UTF-8, nothing after it, read
// without recursion so no nesting can exhaust the stack.
bool ObjectWithOp(std::string_view text, Json& json, std::string_view& op) {
  if (text.size() > MaxControlMessageBytes) return false;
  json.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data(),
                                                                                     text.size());
  if (json.HasParseError() || !json.IsObject()) return false;
  const JsonValue* value = Member(json, "op");
  if (value == nullptr || !value->IsString()) return false;
  op = TextOf(*value);
  return true;
}

std::optional<int> SeatIn(const JsonValue* value) {
  if (value == nullptr || !value->IsInt64()) return std::nullopt;
  const std::int64_t seat = value->GetInt64();
  if (seat < WatcherSeat || seat > MaxSeats) return std::nullopt;
  return static_cast<int>(seat);
}

std::optional<std::string> CodeIn(const JsonValue* value) {
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return NormalRoomCode(std::string(TextOf(*value)));
}

std::optional<std::string> TokenIn(const JsonValue* value) {
  if (value == nullptr || !value->IsString() || !IsSeatToken(TextOf(*value))) return std::nullopt;
  return std::string(TextOf(*value));
}

// An optional room's key: "" when absent, nothing when present but not a key.
std::optional<std::string> KeyIn(const JsonValue* value) {
  if (value == nullptr) return std::string();
  if (!value->IsString() || !IsRoomKey(TextOf(*value))) return std::nullopt;
  return std::string(TextOf(*value));
}

constexpr std::string_view AttachOp = "attach";

// A seat named by its room and token, and nothing else but the op: a rejoin's and an attach's.
std::optional<AttachRequest> RoomAndToken(const JsonValue& json) {
  auto code = CodeIn(Member(json, "room"));
  auto token = TokenIn(Member(json, "token"));
  if (!OnlyKeys(json, {"op", "room", "token"}) || !code || !token) return std::nullopt;
  return AttachRequest{*code, *token};
}

class JsonWriter {
 public:
  JsonWriter() : Writer(Buffer) { Writer.StartObject(); }
  JsonWriter& Text(std::string_view key, std::string_view value) {
    Key(key);
    Writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
  }
  JsonWriter& Number(std::string_view key, int value) {
    Key(key);
    Writer.Int(value);
    return *this;
  }
  JsonWriter& Flag(std::string_view key) {
    Key(key);
    Writer.Bool(true);
    return *this;
  }
  JsonWriter& Numbers(std::string_view key, const std::vector<int>& values) {
    Key(key);
    Writer.StartArray();
    for (const int value : values) Writer.Int(value);
    Writer.EndArray();
    return *this;
  }
  std::string Done() {
    Writer.EndObject();
    return {Buffer.GetString(), Buffer.GetSize()};
  }

 private:
  void Key(std::string_view key) {
    Writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
  }
  rapidjson::StringBuffer Buffer;
  rapidjson::Writer<rapidjson::StringBuffer> Writer;
};

}  // namespace

bool IsSeatToken(std::string_view text) {
  return text.size() == SeatTokenLength &&
         text.find_first_not_of(SeatTokenDigits) == std::string_view::npos;
}

std::optional<RoomRequest> ParseRoomRequest(std::string_view text) {
  Json json;
  std::string_view name;
  if (!ObjectWithOp(text, json, name)) return std::nullopt;
  auto op = OpNamed(RequestNames, name);
  if (!op) return std::nullopt;
  if (*op == RoomOp::Host) {
    if (!OnlyKeys(json, {"op"})) return std::nullopt;
    return RoomRequest{*op, {}};
  }
  if (*op == RoomOp::Rejoin) {
    auto seat = RoomAndToken(json);
    if (!seat) return std::nullopt;
    return RoomRequest{*op, seat->Room, seat->Token};
  }
  auto code = CodeIn(Member(json, "room"));
  auto key = KeyIn(Member(json, "key"));
  if (!OnlyKeys(json, {"op", "room", "key"}) || !code || !key) return std::nullopt;
  return RoomRequest{*op, *code, {}, *key};
}

std::optional<AttachRequest> ParseAttachRequest(std::string_view text) {
  Json json;
  std::string_view name;
  if (!ObjectWithOp(text, json, name) || name != AttachOp) return std::nullopt;
  return RoomAndToken(json);
}

std::string PrintAttachRequest(const AttachRequest& request) {
  return JsonWriter()
      .Text("op", AttachOp)
      .Text("room", request.Room)
      .Text("token", request.Token)
      .Done();
}

std::string PrintRoomRequest(const RoomRequest& request) {
  JsonWriter json;
  json.Text("op", NameOf(RequestNames, request.Op));
  if (request.Op != RoomOp::Host) json.Text("room", request.Room);
  if (request.Op == RoomOp::Rejoin) json.Text("token", request.Token);
  if (!request.Key.empty()) json.Text("key", request.Key);
  return json.Done();
}

std::optional<RoomNotice> ParseRoomNotice(std::string_view text) {
  Json json;
  std::string_view name;
  if (!ObjectWithOp(text, json, name)) return std::nullopt;
  auto op = OpNamed(NoticeNames, name);
  if (!op) return std::nullopt;
  RoomNotice notice{*op, {}, WatcherSeat, {}, {}};
  switch (*op) {
    case NoticeOp::Welcome: {
      const JsonValue* seats = Member(json, "seats");
      const JsonValue* token = Member(json, "token");
      const JsonValue* log = Member(json, "log");
      const JsonValue* back = Member(json, "back");
      auto code = CodeIn(Member(json, "room"));
      auto own = SeatIn(Member(json, "seat"));
      auto key = KeyIn(Member(json, "key"));
      if (!OnlyKeys(json, {"op", "room", "seat", "seats", "token", "log", "key", "back"}) ||
          !code || !own || !key || seats == nullptr || !seats->IsArray()) {
        return std::nullopt;
      }
      // Only a seat has a token; a watcher has nothing to take again.
      if (token != nullptr && (!TokenIn(token) || *own == WatcherSeat)) return std::nullopt;
      if (log != nullptr && (!log->IsInt() || log->GetInt() < 0)) return std::nullopt;
      // Only a seat comes back; the server says so only when it is.
      if (back != nullptr && (!back->IsTrue() || token == nullptr)) return std::nullopt;
      notice.Back = back != nullptr;
      notice.Room = *code;
      notice.Seat = *own;
      if (token != nullptr) notice.Token = TextOf(*token);
      if (log != nullptr) notice.Log = log->GetInt();
      notice.Key = *key;
      for (const JsonValue& each : seats->GetArray()) {
        auto taken = SeatIn(&each);
        if (!taken || *taken == WatcherSeat) return std::nullopt;
        notice.Seats.push_back(*taken);
      }
      return notice;
    }
    case NoticeOp::Arrived:
    case NoticeOp::Left: {
      auto who = SeatIn(Member(json, "seat"));
      if (!OnlyKeys(json, {"op", "seat"}) || !who) return std::nullopt;
      notice.Seat = *who;
      return notice;
    }
    case NoticeOp::Refused: {
      const JsonValue* reason = Member(json, "reason");
      if (!OnlyKeys(json, {"op", "reason"}) || reason == nullptr || !reason->IsString()) {
        return std::nullopt;
      }
      notice.Reason = TextOf(*reason);
      // The parser lets an escaped half of a surrogate pair through, as no UTF-8 can hold it.
      if (!utf8::is_valid(notice.Reason.begin(), notice.Reason.end())) return std::nullopt;
      return notice;
    }
    case NoticeOp::LogFull:
      if (!OnlyKeys(json, {"op"})) return std::nullopt;
      return notice;
  }
  return std::nullopt;
}

std::string PrintRoomNotice(const RoomNotice& notice) {
  JsonWriter json;
  json.Text("op", NameOf(NoticeNames, notice.Op));
  switch (notice.Op) {
    case NoticeOp::Welcome:
      json.Text("room", notice.Room).Number("seat", notice.Seat).Numbers("seats", notice.Seats);
      if (!notice.Token.empty()) json.Text("token", notice.Token);
      if (notice.Log > 0) json.Number("log", notice.Log);
      if (!notice.Key.empty()) json.Text("key", notice.Key);
      if (notice.Back) json.Flag("back");
      break;
    case NoticeOp::Arrived:
    case NoticeOp::Left:
      json.Number("seat", notice.Seat);
      break;
    case NoticeOp::Refused:
      // Mended, never refused: a reason is the server's own text, but what is written must
      // be UTF-8.
      json.Text("reason", utf8::replace_invalid(notice.Reason));
      break;
    case NoticeOp::LogFull:
      break;
  }
  return json.Done();
}

std::string InviteQuery(const RoomNotice& welcome) {
  std::string query = "?room=" + welcome.Room;
  if (!welcome.Key.empty()) query += "&key=" + welcome.Key;
  return query;
}
