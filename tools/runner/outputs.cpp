#include "runner/outputs.h"

#include <array>
#include <cstdio>
#include <fstream>

#include "services/palette.h"

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t length, std::uint32_t crc = 0) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: simple, exact and needs no library.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  constexpr std::size_t MaxBlock = 65535;
  std::size_t offset = 0;
  do {
    const std::size_t length = std::min(MaxBlock, raw.size() - offset);
    const bool last = offset + length == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length & 0xFF));
    out.push_back(static_cast<std::uint8_t>((~length >> 8) & 0xFF));
    out.insert(out.end(), raw.begin() + offset, raw.begin() + offset + length);
    offset += length;
  } while (offset < raw.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(out, b << 16 | a);
  return out;
}

void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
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

template <typename T>
void AppendPlayers(std::string& out, const char* name, const PerPlayer<T>& values) {
  out += '"';
  out += name;
  out += "\":[";
  for (int i = 1; i <= MaxPlayers; ++i) {
    if (i > 1) out += ',';
    if constexpr (std::is_same_v<T, char>) {
      AppendJsonString(out, std::string(1, values[i]));
    } else {
      out += std::to_string(values[i]);
    }
  }
  out += "],";
}

}  // namespace

std::vector<std::uint8_t> EncodeScreenPng(const FrameBuffer& screen) {
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(screen.Height) * (1 + 3 * screen.Width));
  for (int y = 0; y < screen.Height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < screen.Width; ++x) {
      const Rgb colour = ShownColour(screen.At(x, y), screen.Background);
      raw.insert(raw.end(), {colour.Red, colour.Green, colour.Blue});
    }
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, static_cast<std::uint32_t>(screen.Width));
  PutBigEndian(header, static_cast<std::uint32_t>(screen.Height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> EncodeIndicesPgm(const FrameBuffer& screen) {
  const std::string header =
      "P5\n" + std::to_string(screen.Width) + " " + std::to_string(screen.Height) + "\n15\n";
  std::vector<std::uint8_t> out(header.begin(), header.end());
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
  out += ",\"TimeMs\":" + std::to_string(timeMs) + "}\n";
  return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}
