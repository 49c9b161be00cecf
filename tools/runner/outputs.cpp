#include "runner/outputs.h"

#include <concepts>
#include <cstdio>
#include <fstream>
#include <type_traits>

#include "state/game_state_fields.h"

namespace {

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  // Unsigned, so that bytes from 0x80 up do not turn negative where char is signed and miss their
  // range.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

// A number as itself, a text as a string, a per-player array as a list of players 1..3 (a
// direction as a one-character string).
template <std::integral T>
void AppendValue(std::string& out, T value) {
  if constexpr (std::is_same_v<T, char>) {
    AppendJsonString(out, std::string(1, value));
  } else {
    out += std::to_string(value);
  }
}
void AppendValue(std::string& out, const std::string& text) {
  AppendJsonString(out, text);
}
template <typename T>
void AppendValue(std::string& out, const PerPlayer<T>& values) {
  out += '[';
  for (int i = 1; i <= MaxPlayers; ++i) {
    if (i > 1) out += ',';
    AppendValue(out, values[i]);
  }
  out += ']';
}

}  // namespace

std::vector<std::uint8_t> EncodeIndicesPgm(const FrameBuffer& screen) {
  const std::string header =
      "P5\n" + std::to_string(screen.Width) + " " + std::to_string(screen.Height) + "\n15\n";
  std::vector<std::uint8_t> out(header.begin(), header.end());
  // One byte a pixel follows the header directly, as binary PGM has it for a maxval below 256.
  out.insert(out.end(), screen.Pixels.begin(), screen.Pixels.end());
  return out;
}

std::string EncodeStateJson(const GameState& state, std::int64_t timeMs) {
  std::string out = "{";
  ForEachStateField([&](const char* name, auto member) {
    out += std::string("\"") + name + "\":";
    AppendValue(out, state.*member);
    out += ',';
  });
  out += "\"TimeMs\":" + std::to_string(timeMs) + "}\n";
  return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  // A failed open or write leaves the stream in its failed state, so the single check after
  // closing covers all three steps.
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Most of a small file reaches the disk only when it is closed: its failure counts too.
  file.close();
  return !file.fail();
}
