#include "backends/shared/screen_png.h"

#include <zlib.h>

#include <new>

#include "backends/shared/palette.h"

// zlib makes the compressed stream and the chunks' checksums; the chunks around them are the
// few fixed fields a PNG needs.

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
