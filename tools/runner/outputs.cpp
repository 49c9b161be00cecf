/*
 * Encodes what a run leaves behind and writes it to disk. The encoders build their whole result in
 * memory and touch no file; WriteFile takes the finished bytes and reports success as a bool. The
 * JSON is put together by hand, so each piece of EncodeStateJson has to supply the comma that
 * parts it from the next.
 */
#include "runner/outputs.h"

#include <cstdio>
#include <fstream>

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

// Writes one named array of the players 1 to MaxPlayers; index 0 is left out. It ends with a
// comma, so another member has to follow.
template <typename T>
void AppendPlayers(std::string& out, const char* name, const PerPlayer<T>& values) {
  out += '"';
  out += name;
  out += "\":[";
  for (int i = 1; i <= MaxPlayers; ++i) {
    if (i > 1) out += ',';
    // A char is written as a one-character string; std::to_string would print its numeric code.
    if constexpr (std::is_same_v<T, char>) {
      AppendJsonString(out, std::string(1, values[i]));
    } else {
      out += std::to_string(values[i]);
    }
  }
  out += "],";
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
  out += "\"PlayerCount\":" + std::to_string(state.PlayerCount) + ",";
  out += "\"TickDelay\":" + std::to_string(state.TickDelay) + ",";
  AppendPlayers(out, "X", state.X);
  AppendPlayers(out, "Y", state.Y);
  AppendPlayers(out, "Alive", state.Alive);
  AppendPlayers(out, "Colour", state.Colour);
  AppendPlayers(out, "Direction", state.Direction);
  out += "\"LastKey\":" + std::to_string(state.LastKey) + ",";
  out += "\"MenuKey\":" + std::to_string(state.MenuKey) + ",";
  out += "\"ResultText\":";
  AppendJsonString(out, state.ResultText);
  // Brings its own leading comma, because AppendJsonString adds none after ResultText.
  out += ",\"TimeMs\":" + std::to_string(timeMs) + "}\n";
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
