/*
 * Answers a seated page's request for ICE servers. The target's query gives the room code and the
 * authorization header the seat's token; only when both match a seat in the open rooms is JSON
 * written, with credentials made for that seat if a TURN server is set.
 */
#include "ice_servers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <uriparser/Uri.h>

#include <optional>

#include "rooms/room_code.h"
#include "server_state.h"
#include "turn_credentials.h"

namespace http = boost::beast::http;

namespace {

constexpr std::string_view BearerPrefix = "Bearer ";

// The value of the query's `room`, if it has one.
std::optional<std::string> RoomOfQuery(std::string_view target) {
  // A key without "=" has a null value and is skipped. When `room` comes twice the last one wins:
  // "?room=A&room=B" gives B. The value is copied into `room`, so freeing the list afterwards
  // leaves it intact.
  const auto mark = target.find('?');
  if (mark == std::string_view::npos) return std::nullopt;
  const std::string query(target.substr(mark + 1));
  UriQueryListA* list = nullptr;
  int count = 0;
  if (uriDissectQueryMallocA(&list, &count, query.data(), query.data() + query.size()) !=
      URI_SUCCESS) {
    return std::nullopt;
  }
  std::optional<std::string> room;
  for (const UriQueryListA* each = list; each != nullptr; each = each->next) {
    if (std::string_view(each->key) == "room" && each->value != nullptr) room = each->value;
  }
  uriFreeQueryListA(list);
  return room;
}

// A null `turn` leaves the array empty, {"iceServers":[]}, and `credentials` unread.
std::string IceServersJson(const TurnServer* turn, const TurnCredentials& credentials) {
  rapidjson::StringBuffer text;
  rapidjson::Writer<rapidjson::StringBuffer> json(text);
  json.StartObject();
  json.Key("iceServers");
  json.StartArray();
  if (turn != nullptr) {
    json.StartObject();
    json.Key("urls");
    json.String(turn->Url.c_str());
    json.Key("username");
    json.String(credentials.Username.c_str());
    json.Key("credential");
    json.String(credentials.Password.c_str());
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
  return text.GetString();
}

}  // namespace

IceAnswer AnswerIce(const ServerState& state, std::string_view target,
                    std::string_view authorization, std::int64_t now) {
  const auto asked = RoomOfQuery(target);
  const auto code = asked ? NormalRoomCode(*asked) : std::nullopt;
  // A missing or malformed code, a missing prefix and an unknown token all get the same answer, so
  // it doesn't tell which of them failed.
  if (!code || !authorization.starts_with(BearerPrefix)) {
    return {http::status::forbidden, "no such seat"};
  }
  const auto seat = state.Open.SeatWithToken(*code, authorization.substr(BearerPrefix.size()));
  if (!seat) return {http::status::forbidden, "no such seat"};
  if (!state.Turn) return {http::status::ok, IceServersJson(nullptr, {})};
  // `now` counts seconds, so the lifetime is converted to seconds before it is added.
  const std::int64_t expiry =
      now + std::chrono::duration_cast<std::chrono::seconds>(TurnCredentialLifetime).count();
  const auto credentials =
      TurnCredentialsFor(state.Turn->Secret, expiry, *code + "-" + std::to_string(*seat));
  return {http::status::ok, IceServersJson(&*state.Turn, credentials)};
}
