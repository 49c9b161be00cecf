#pragma once
// What a backend shows: the stored colour indices and the colour index 0 is shown in.
#include <cstdint>
#include <string_view>
#include <vector>

struct FrameBuffer {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Pixels;  // row-major, one colour index 0..15 per pixel
  std::uint8_t Background = 0;       // palette entry used to show index 0
  std::uint64_t Version = 0;         // bumped on every change a person could see

  std::uint8_t At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
};

// The screen the program draws on; empty until graphics start.
const FrameBuffer& CurrentScreen();

// Text as the BIOS writes it over the graphics: at a character cell, top-left aligned.
void DrawConsoleText(int column, int row, std::string_view text, int colour);
