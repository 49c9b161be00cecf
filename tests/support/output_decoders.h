#pragma once
// Readers for what the headless runner writes, so tests look at decoded pixels and fields.
#include <cstdint>
#include <string>
#include <vector>

struct DecodedImage {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Samples;  // row by row, Channels bytes a pixel
  int Channels = 0;
};

// An 8-bit RGB PNG, read by libpng (signature, checksums, stream and filters checked there).
// Throws std::runtime_error naming what is wrong.
DecodedImage DecodePng(const std::string& bytes);
// A binary PGM (P5): header fields parsed, exactly width x height samples after it.
DecodedImage DecodePgm(const std::string& bytes, int& maxValue);
