#include "runner/outputs.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <new>

#include "backends/shared/palette.h"

namespace {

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
  PutBigEndian(out, static_cast<std::uint32_t>(
                        crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& raw) {
  uLongf length = compressBound(raw.size());
  std::vector<std::uint8_t> out(length);
  // A screen is mostly runs of one colour, which the best compression folds to a few kilobytes.
  // With room for compressBound the only failure left is running out of memory.
  if (compress2(out.data(), &length, raw.data(), raw.size(), Z_BEST_COMPRESSION) != Z_OK)
    throw std::bad_alloc();
  out.resize(length);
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
  PutChunk(png, "IDAT", Deflated(raw));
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
  // Most of a small file reaches the disk only when it is closed: its failure counts too.
  file.close();
  return !file.fail();
}
