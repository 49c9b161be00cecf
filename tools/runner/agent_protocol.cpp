/*
 * Puts a player's view of the game into one JSON line and reads a one-character reply back into a
 * key. The two functions share no state; both only compute from their arguments. The line carries
 * no newline of its own.
 */
#include "runner/agent_protocol.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/controls.h"

std::string EncodeAgentLine(const AgentView& view) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
  out.StartObject();
  out.Key("game");
  out.Int(view.Game);
  out.Key("tick");
  out.Int64(view.Tick);
  out.Key("you");
  out.Int(view.Player);
  out.Key("width");
  out.Int(view.Width);
  out.Key("height");
  out.Int(view.Height);
  out.Key("worms");
  out.StartArray();
  // Player slots count from 1, so slot 0 is skipped and the first worm in the array is player 1.
  for (int i = 1; i <= view.Players; ++i) {
    // The writer measures the text up to its zero byte, so the single character needs a
    // terminator.
    const char heading[] = {view.Heading[i], '\0'};
    out.StartObject();
    out.Key("x");
    out.Int(view.X[i]);
    out.Key("y");
    out.Int(view.Y[i]);
    out.Key("heading");
    out.String(heading);
    out.Key("alive");
    out.Bool(view.Alive[i]);
    out.EndObject();
  }
  out.EndArray();
  out.Key("trail");
  out.StartArray();
  for (const auto& [x, y] : view.Trail) {
    out.StartArray();
    out.Int(x);
    out.Int(y);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
  return {buffer.GetString(), buffer.GetSize()};
}

AgentAnswer ReadAgentAnswer(std::string_view line, int player, char heading) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (line.empty()) return {true, std::nullopt};
  if (line.size() != 1) return {};
  const char c = line[0];
  if (c == '+' || c == '-') return {true, ColourKey(player, c == '+' ? 1 : -1)};
  const char key = SteeringKey(player, c);
  // Checked before the heading, so a character that steers nothing is refused.
  if (key == 0) return {};
  if (c == heading) return {true, std::nullopt};
  return {true, key};
}
