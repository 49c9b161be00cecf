/*
 * Turns the rooms' JSON text into request, attach and notice structs and back. Each parser starts
 * with ObjectWithOp, which bounds the length, parses the text and finds the op. It then reads the
 * members through the helpers named after what they yield, refuses unknown or repeated keys with
 * OnlyKeys, and gives nothing once a rule is broken. The printers write through JsonWriter and
 * leave out optional fields at their defaults, which the parsers restore. Apart from mending a
 * refusal's reason they check no values, so the caller must fill the struct by the parsers' rules.
 */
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

// Read both ways, by OpNamed when parsing and NameOf when printing, so one entry keeps the two in
// step. An op without an entry would print an empty name, which ParseRoomRequest refuses.
constexpr std::array<std::pair<RoomOp, std::string_view>, 6> RequestNames{{
    {RoomOp::Host, "host"},
    {RoomOp::Join, "join"},
    {RoomOp::Watch, "watch"},
    {RoomOp::Rejoin, "rejoin"},
    {RoomOp::Reopen, "reopen"},
    {RoomOp::Quick, "quick"},
}};

// A notice is the server's own, so it may be longer than a request: a welcome names every
// seat's lock and the UDP endpoint.
constexpr std::size_t MaxNoticeBytes = 512;
// The longest HOST:PORT a welcome names for UDP.
constexpr std::size_t MaxUdpEndpoint = 64;

constexpr std::array<std::pair<NoticeOp, std::string_view>, 5> NoticeNames{{
    {NoticeOp::Welcome, "welcome"},
    {NoticeOp::Arrived, "arrived"},
    {NoticeOp::Left, "left"},
    {NoticeOp::Refused, "refused"},
    {NoticeOp::LogFull, "log-full"},
}};

// The match is exact and minds case: "join" is found, "Join" is not.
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

// The value must already be known to be a string. The length is passed along, so an escaped NUL
// inside does not cut the text short. The view points into the document and is good only while
// that lives.
std::string_view TextOf(const JsonValue& value) {
  return {value.GetString(), value.GetStringLength()};
}

// The member of `object` named `key`, or null.
const JsonValue* Member(const JsonValue& object, std::string_view key) {
  // With a repeated key the first one is found here; OnlyKeys is what refuses such an object, so a
  // parser needs both.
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
    // Each key is compared with those before it, so {"op":"left","seat":1,"seat":2} fails at the
    // second "seat". The work grows with the square of the key count, which the length limit on
    // the text keeps small.
    for (auto before = members.begin(); before != it; ++before) {
      if (TextOf(before->name) == name) return false;
    }
  }
  return true;
}

// `text` as an object with its "op" a string, or false; valid UTF-8, nothing after it, read
// without recursion so no nesting can exhaust the stack.
bool ObjectWithOp(std::string_view text, Json& json, std::string_view& op,
                  std::size_t longest = MaxControlMessageBytes) {
  if (text.size() > longest) return false;
  json.Parse<rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag>(text.data(),
                                                                                     text.size());
  if (json.HasParseError() || !json.IsObject()) return false;
  const JsonValue* value = Member(json, "op");
  if (value == nullptr || !value->IsString()) return false;
  // This view borrows from `json`, so the caller's document has to outlive its use of the op.
  op = TextOf(*value);
  return true;
}

// The range is checked on 64 bits before narrowing: 4294967297 is refused here, where a cast to a
// 32-bit int first could make it seat 1. A number written as 1.0 is no integer to the parser and
// is refused too.
std::optional<int> SeatIn(const JsonValue* value) {
  if (value == nullptr || !value->IsInt64()) return std::nullopt;
  const std::int64_t seat = value->GetInt64();
  if (seat < WatcherSeat || seat > MaxSeats) return std::nullopt;
  return static_cast<int>(seat);
}

// The code comes back in capitals, so "abc234" and "ABC234" name the same room to whoever compares
// the result.
std::optional<std::string> CodeIn(const JsonValue* value) {
  if (value == nullptr || !value->IsString()) return std::nullopt;
  return NormalRoomCode(std::string(TextOf(*value)));
}

// The type is tested first because TextOf may only be asked of a string. The result is a copy, as
// the document ends with the parser that owns it.
std::optional<std::string> TokenIn(const JsonValue* value) {
  if (value == nullptr || !value->IsString() || !IsSeatToken(TextOf(*value))) return std::nullopt;
  return std::string(TextOf(*value));
}

// An optional room's key: "" when absent, nothing when present but not a key.
std::optional<std::string> KeyIn(const JsonValue* value) {
  if (value == nullptr) return std::string();
  // An empty string present in the object is refused as well, since a key has a fixed length. An
  // empty result therefore means that the key was absent.
  if (!value->IsString() || !IsRoomKey(TextOf(*value))) return std::nullopt;
  return std::string(TextOf(*value));
}

// A seat named by its room and token, whatever else the object holds.
std::optional<AttachRequest> RoomAndTokenIn(const JsonValue& json) {
  auto code = CodeIn(Member(json, "room"));
  auto token = TokenIn(Member(json, "token"));
  if (!code || !token) return std::nullopt;
  return AttachRequest{*code, *token};
}

// An optional array of locks: empty when absent, nothing when present but not locks.
std::optional<std::vector<std::string>> LocksIn(const JsonValue* value) {
  std::vector<std::string> locks;
  if (value == nullptr) return locks;
  if (!value->IsArray()) return std::nullopt;
  for (const JsonValue& each : value->GetArray()) {
    // One bad entry refuses the whole array: skipping it would shift the later locks against the
    // seats they belong to by position.
    if (!each.IsString() || !IsSeatLock(TextOf(each))) return std::nullopt;
    locks.emplace_back(TextOf(each));
  }
  return locks;
}

// An array of seats, none a watcher's; nothing when it is anything else.
std::optional<std::vector<int>> SeatsIn(const JsonValue* value) {
  // Unlike the locks, the seats are required, so an absent array is refused while an empty one is
  // a room with no seats taken.
  if (value == nullptr || !value->IsArray()) return std::nullopt;
  std::vector<int> seats;
  for (const JsonValue& each : value->GetArray()) {
    auto taken = SeatIn(&each);
    if (!taken || *taken == WatcherSeat) return std::nullopt;
    seats.push_back(*taken);
  }
  return seats;
}

// An optional count: 0 when absent, nothing when present but not a count.
std::optional<int> CountIn(const JsonValue* value) {
  if (value == nullptr) return 0;
  if (!value->IsInt() || value->GetInt() < 0) return std::nullopt;
  return value->GetInt();
}

// A host opening its room again: the room, its token and key, the guests' seats with a lock
// each, and the log's length.
std::optional<RoomRequest> ReopenIn(const JsonValue& json) {
  // Everything is read first and judged together below. In that test each optional is checked
  // before it is looked into, so the order of its terms matters. KeyIn gives an empty key for an
  // absent one, and the test on empty() makes the key compulsory here. Seats and locks must pair
  // up by position: seats [2,3] with one lock are refused, while no seats and no locks are
  // accepted.
  auto seat = RoomAndTokenIn(json);
  auto key = KeyIn(Member(json, "key"));
  auto seats = SeatsIn(Member(json, "seats"));
  auto locks = LocksIn(Member(json, "locks"));
  auto log = CountIn(Member(json, "log"));
  if (!OnlyKeys(json, {"op", "room", "token", "key", "seats", "locks", "log"}) || !seat || !key ||
      key->empty() || !seats || !locks || !log || seats->size() != locks->size()) {
    return std::nullopt;
  }
  // The host is the one asking, so its own seat cannot be among the guests'. SeatsIn has already
  // refused the watchers' 0, which leaves 2 and 3.
  for (const int each : *seats) {
    if (each == HostSeat) return std::nullopt;
  }
  return RoomRequest{RoomOp::Reopen, seat->Room, seat->Token, *key, *seats, *locks, *log};
}

// Kept out of RequestNames so that ParseRoomRequest refuses an attach, just as ParseAttachRequest
// refuses every other op.
constexpr std::string_view AttachOp = "attach";

// A seat named by its room and token, and nothing else but the op: a rejoin's and an attach's.
std::optional<AttachRequest> RoomAndToken(const JsonValue& json) {
  if (!OnlyKeys(json, {"op", "room", "token"})) return std::nullopt;
  return RoomAndTokenIn(json);
}

// Builds one flat object in the order of the calls: the constructor opens it and Done closes it.
// Done comes last and once, since no member can be added to a closed object.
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
  // Only true is ever written. False is said by leaving the key out, because the parser refuses a
  // "back" that is not true.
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
  JsonWriter& Texts(std::string_view key, const std::vector<std::string>& values) {
    Key(key);
    Writer.StartArray();
    for (const std::string& value : values) {
      Writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    }
    Writer.EndArray();
    return *this;
  }
  // The text is copied out, so it outlives the writer, which is often a temporary.
  std::string Done() {
    Writer.EndObject();
    return {Buffer.GetString(), Buffer.GetSize()};
  }

 private:
  void Key(std::string_view key) {
    Writer.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
  }
  // Buffer is declared before Writer because members are built in that order and Writer is given
  // Buffer when it is built.
  rapidjson::StringBuffer Buffer;
  rapidjson::Writer<rapidjson::StringBuffer> Writer;
};

}  // namespace

// Exactly 32 digits, with letters in lowercase only; a token in capitals is refused, not converted
// as a room's code is.
bool IsSeatToken(std::string_view text) {
  return text.size() == SeatTokenLength &&
         text.find_first_not_of(SeatTokenDigits) == std::string_view::npos;
}

// The same digits as a token but 16 of them, so a whole token never passes for a lock.
bool IsSeatLock(std::string_view text) {
  return text.size() == SeatLockLength &&
         text.find_first_not_of(SeatTokenDigits) == std::string_view::npos;
}

std::optional<RoomRequest> ParseRoomRequest(std::string_view text) {
  Json json;
  std::string_view name;
  if (!ObjectWithOp(text, json, name)) return std::nullopt;
  auto op = OpNamed(RequestNames, name);
  if (!op) return std::nullopt;
  // These two name no room, so any key beside the op refuses them.
  if (*op == RoomOp::Host || *op == RoomOp::Quick) {
    if (!OnlyKeys(json, {"op"})) return std::nullopt;
    return RoomRequest{*op, {}};
  }
  if (*op == RoomOp::Rejoin) {
    auto seat = RoomAndToken(json);
    if (!seat) return std::nullopt;
    return RoomRequest{*op, seat->Room, seat->Token};
  }
  if (*op == RoomOp::Reopen) return ReopenIn(json);
  // Join and watch are what remains. The key is optional: {"op":"join","room":"abc234"} gives Room
  // "ABC234" and an empty Key, while a malformed key refuses the request instead of being dropped.
  auto code = CodeIn(Member(json, "room"));
  auto key = KeyIn(Member(json, "key"));
  if (!OnlyKeys(json, {"op", "room", "key"}) || !code || !key) return std::nullopt;
  return RoomRequest{*op, *code, {}, *key};
}

std::optional<AttachRequest> ParseAttachRequest(std::string_view text) {
  Json json;
  std::string_view name;
  // The name is set only when ObjectWithOp succeeds, so it is compared second.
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
  // A room written for a host or a quick request would make the parser refuse it, even if empty.
  if (request.Op != RoomOp::Host && request.Op != RoomOp::Quick) json.Text("room", request.Room);
  if (request.Op == RoomOp::Rejoin || request.Op == RoomOp::Reopen) {
    json.Text("token", request.Token);
  }
  // Written for any op whose struct holds one, so a host, quick or rejoin request must leave Key
  // empty to be parsed again.
  if (!request.Key.empty()) json.Text("key", request.Key);
  if (request.Op == RoomOp::Reopen) {
    json.Numbers("seats", request.Seats).Texts("locks", request.Locks);
    // A reopen with both guests and a one-digit log comes to 185 bytes, within the 256 a request
    // may have; a longer field or a further seat uses up that room.
    if (request.Log > 0) json.Number("log", request.Log);
  }
  return json.Done();
}

std::optional<RoomNotice> ParseRoomNotice(std::string_view text) {
  Json json;
  std::string_view name;
  if (!ObjectWithOp(text, json, name, MaxNoticeBytes)) return std::nullopt;
  auto op = OpNamed(NoticeNames, name);
  if (!op) return std::nullopt;
  // Each case fills in only the fields of its own op. The rest stay at these defaults, so equal
  // notices compare equal after printing and parsing.
  RoomNotice notice{*op, {}, WatcherSeat, {}, {}};
  switch (*op) {
    case NoticeOp::Welcome: {
      // These three stay raw pointers because absence itself matters below: "back" is accepted
      // only beside a token, and a missing token or endpoint leaves its field empty.
      const JsonValue* token = Member(json, "token");
      const JsonValue* udp = Member(json, "udp");
      const JsonValue* back = Member(json, "back");
      auto seats = SeatsIn(Member(json, "seats"));
      auto log = CountIn(Member(json, "log"));
      auto code = CodeIn(Member(json, "room"));
      auto own = SeatIn(Member(json, "seat"));
      auto key = KeyIn(Member(json, "key"));
      auto locks = LocksIn(Member(json, "locks"));
      if (!OnlyKeys(json, {"op", "room", "seat", "seats", "token", "log", "key", "locks", "udp",
                           "back"}) ||
          !code || !own || !key || !seats || !log || !locks ||
          (!locks->empty() && locks->size() != seats->size())) {
        return std::nullopt;
      }
      // Only a seat has a token; a watcher has nothing to take again.
      if (token != nullptr && (!TokenIn(token) || *own == WatcherSeat)) return std::nullopt;
      // Only length in bytes, UTF-8 and not being empty are checked. The HOST:PORT form is left to
      // whoever splits it.
      if (udp != nullptr && (!udp->IsString() || udp->GetStringLength() == 0 ||
                             udp->GetStringLength() > MaxUdpEndpoint ||
                             !utf8::is_valid(TextOf(*udp).begin(), TextOf(*udp).end()))) {
        return std::nullopt;
      }
      // Only a seat comes back; the server says so only when it is.
      if (back != nullptr && (!back->IsTrue() || token == nullptr)) return std::nullopt;
      // Filled in only after every check has passed, so no partly read welcome is returned.
      notice.Back = back != nullptr;
      notice.Room = *code;
      notice.Seat = *own;
      if (token != nullptr) notice.Token = TextOf(*token);
      if (udp != nullptr) notice.Udp = TextOf(*udp);
      notice.Log = *log;
      notice.Key = *key;
      notice.Seats = *seats;
      notice.Locks = *locks;
      return notice;
    }
    case NoticeOp::Arrived: {
      const JsonValue* lock = Member(json, "lock");
      auto who = SeatIn(Member(json, "seat"));
      if (!OnlyKeys(json, {"op", "seat", "lock"}) || !who) return std::nullopt;
      // A seat may arrive without a lock, but a watcher with one is refused, as it has no token a
      // lock could come from.
      if (lock != nullptr) {
        if (!lock->IsString() || !IsSeatLock(TextOf(*lock)) || *who == WatcherSeat) {
          return std::nullopt;
        }
        // The single lock becomes the first of Locks, which is where PrintRoomNotice takes it
        // from.
        notice.Locks.emplace_back(TextOf(*lock));
      }
      notice.Seat = *who;
      return notice;
    }
    case NoticeOp::Left: {
      // Seat 0 is accepted, so a watcher's leaving can be told like a guest's.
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
  // Each op returns from its own case; this is for a value outside the enum.
  return std::nullopt;
}

std::string PrintRoomNotice(const RoomNotice& notice) {
  JsonWriter json;
  json.Text("op", NameOf(NoticeNames, notice.Op));
  switch (notice.Op) {
    case NoticeOp::Welcome:
      // These three are written even at their defaults because the parser requires them. A
      // watcher's welcome can be as short as
      // {"op":"welcome","room":"ABC234","seat":0,"seats":[1]}.
      json.Text("room", notice.Room).Number("seat", notice.Seat).Numbers("seats", notice.Seats);
      // An empty token, key or endpoint has to be left out, not written as "": the parser takes
      // absence as empty but refuses an empty string.
      if (!notice.Token.empty()) json.Text("token", notice.Token);
      if (notice.Log > 0) json.Number("log", notice.Log);
      if (!notice.Key.empty()) json.Text("key", notice.Key);
      if (!notice.Locks.empty()) json.Texts("locks", notice.Locks);
      if (!notice.Udp.empty()) json.Text("udp", notice.Udp);
      if (notice.Back) json.Flag("back");
      break;
    case NoticeOp::Arrived:
      json.Number("seat", notice.Seat);
      if (!notice.Locks.empty()) json.Text("lock", notice.Locks.front());
      break;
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

// The values are joined in without escaping. That suits a parsed welcome, whose code and key hold
// only letters and digits.
std::string InviteQuery(const RoomNotice& welcome) {
  std::string query = "?room=" + welcome.Room;
  if (!welcome.Key.empty()) query += "&key=" + welcome.Key;
  return query;
}
