/*
 * Decodes image bytes held in memory into plain samples, and throws on input that does not have
 * the expected form. PNG goes through libpng's simplified API, while PGM is parsed here.
 */
#include "support/output_decoders.h"

#include <png.h>

#include <cctype>
#include <sstream>
#include <stdexcept>

DecodedImage DecodePng(const std::string& bytes) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    throw std::runtime_error(std::string("not a PNG: ") + png.message);
  // Read as written: 8-bit RGB, no alpha, no palette, no 16-bit samples.
  if (png.format != PNG_FORMAT_RGB) {
    // The read was begun but will not be finished, so libpng's state has to be freed by hand.
    png_image_free(&png);
    throw std::runtime_error("not 8-bit RGB");
  }
  DecodedImage image;
  image.Width = static_cast<int>(png.width);
  image.Height = static_cast<int>(png.height);
  image.Channels = 3;
  image.Samples.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.Samples.data(), 0, nullptr))
    throw std::runtime_error(std::string("PNG does not read: ") + png.message);
  return image;
}

DecodedImage DecodePgm(const std::string& bytes, int& maxValue) {
  std::istringstream in(bytes);
  std::string magic;
  DecodedImage image;
  in >> magic >> image.Width >> image.Height >> maxValue;
  if (!in || magic != "P5") throw std::runtime_error("not a P5 header");
  // Takes exactly one byte, since the samples start right after it and may themselves look like
  // whitespace.
  if (!std::isspace(in.get())) throw std::runtime_error("header not ended by whitespace");
  image.Channels = 1;
  const auto start = static_cast<std::size_t>(in.tellg());
  // For "P5 2 3 255" and a newline, start is 11, so the whole input must be 17 bytes.
  if (bytes.size() - start != static_cast<std::size_t>(image.Width) * image.Height)
    throw std::runtime_error("samples do not fill width x height");
  image.Samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end());
  return image;
}
