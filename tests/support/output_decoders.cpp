#include "support/output_decoders.h"

#include <zlib.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace {

std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  if (at + 4 > bytes.size()) throw std::runtime_error("PNG cut short");
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

const std::uint8_t* Bytes(const std::string& text, std::size_t at) {
  return reinterpret_cast<const std::uint8_t*>(text.data() + at);
}

}  // namespace

DecodedImage DecodePng(const std::string& bytes) {
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) throw std::runtime_error("no PNG signature");
  DecodedImage image;
  std::string deflated;
  bool ended = false;
  for (std::size_t at = 8; !ended;) {
    const std::uint32_t length = BigEndian(bytes, at);
    if (at + 12 + length > bytes.size()) throw std::runtime_error("PNG chunk cut short");
    const std::string type = bytes.substr(at + 4, 4);
    const std::string data = bytes.substr(at + 8, length);
    const auto crc = static_cast<std::uint32_t>(crc32(0, Bytes(bytes, at + 4), length + 4));
    if (crc != BigEndian(bytes, at + 8 + length)) throw std::runtime_error(type + " CRC wrong");
    if (type == "IHDR") {
      if (length != 13) throw std::runtime_error("IHDR length");
      image.Width = static_cast<int>(BigEndian(data, 0));
      image.Height = static_cast<int>(BigEndian(data, 4));
      if (data.substr(8) != std::string("\x08\x02\x00\x00\x00", 5))
        throw std::runtime_error("not 8-bit RGB, deflate, no filter method, no interlace");
    } else if (type == "IDAT") {
      deflated += data;
    } else if (type == "IEND") {
      ended = true;
      if (at + 12 != bytes.size()) throw std::runtime_error("bytes after IEND");
    }
    at += 12 + length;
  }
  image.Channels = 3;
  const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(image.Width);
  std::vector<std::uint8_t> raw(rowBytes * image.Height + 1);  // one spare byte shows excess
  uLongf rawLength = raw.size();
  if (uncompress(raw.data(), &rawLength, Bytes(deflated, 0), deflated.size()) != Z_OK ||
      rawLength != rowBytes * image.Height)
    throw std::runtime_error("IDAT does not inflate to the image's rows");
  for (int y = 0; y < image.Height; ++y) {
    if (raw[y * rowBytes] != 0) throw std::runtime_error("row filter is not 0");
    image.Samples.insert(image.Samples.end(), raw.begin() + y * rowBytes + 1,
                         raw.begin() + (y + 1) * rowBytes);
  }
  return image;
}

DecodedImage DecodePgm(const std::string& bytes, int& maxValue) {
  std::istringstream in(bytes);
  std::string magic;
  DecodedImage image;
  in >> magic >> image.Width >> image.Height >> maxValue;
  if (!in || magic != "P5") throw std::runtime_error("not a P5 header");
  if (!std::isspace(in.get())) throw std::runtime_error("header not ended by whitespace");
  image.Channels = 1;
  const auto start = static_cast<std::size_t>(in.tellg());
  if (bytes.size() - start != static_cast<std::size_t>(image.Width) * image.Height)
    throw std::runtime_error("samples do not fill width x height");
  image.Samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return image;
}
