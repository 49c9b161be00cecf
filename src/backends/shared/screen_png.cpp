#include "backends/shared/screen_png.h"

#include <png.h>

#include <csetjmp>
#include <new>

#include "backends/shared/palette.h"

namespace {

// A screen compresses to a few kilobytes; this much keeps it in one IDAT chunk with room to spare
// (a larger stream would only take more chunks).
constexpr std::size_t CompressedChunkBytes = std::size_t{1} << 20;

void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void Flush(png_structp) {}

// libpng reports its failures (only a lack of memory, for a well-formed screen) by a jump back
// here, so no C++ object lives between the setjmp and the calls that may jump.
bool Encode(png_structp png, png_infop info, const FrameBuffer& screen,
            const std::vector<std::uint8_t>& rgb, std::vector<std::uint8_t>& out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, Append, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(screen.Width),
               static_cast<png_uint_32>(screen.Height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // A screen is mostly runs of one colour, which the best compression folds best unfiltered.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 9);
  png_set_compression_buffer_size(png, CompressedChunkBytes);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(screen.Width) * 3;
  for (int y = 0; y < screen.Height; ++y) {
    png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

std::vector<std::uint8_t> EncodeScreenPng(const FrameBuffer& screen) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(screen.Width) * static_cast<std::size_t>(screen.Height) * 3);
  for (int y = 0; y < screen.Height; ++y) {
    for (int x = 0; x < screen.Width; ++x) {
      const Rgb colour = ShownColour(screen.At(x, y), screen.Background);
      rgb.insert(rgb.end(), {colour.Red, colour.Green, colour.Blue});
    }
  }
  std::vector<std::uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool encoded = info != nullptr && Encode(png, info, screen, rgb, out);
  png_destroy_write_struct(&png, &info);
  if (!encoded) throw std::bad_alloc();
  return out;
}
