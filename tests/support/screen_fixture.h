#pragma once
// A fresh headless screen of a chosen size, for tests that call drawing operations directly.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "backends/headless/headless_backend.h"
#include "services/graphics.h"

class HeadlessScreen {
 public:
  explicit HeadlessScreen(int width = 640, int height = 480);
  ~HeadlessScreen();
  HeadlessBackend& Backend() { return *Screen; }

 private:
  std::unique_ptr<HeadlessBackend> Screen;
};

// Pixels of colour `colour` inside [left, right] x [top, bottom], and outside it.
struct PixelCount {
  int Inside = 0;
  int Outside = 0;
};
PixelCount CountColour(int colour, int left, int top, int right, int bottom);
