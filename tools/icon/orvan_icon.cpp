// orvan-icon SIZE FILE: the desktop icon, drawn by the game's own screen code on the headless
// backend: worms and their trails on the black field, one cell of a 16 x 16 grid per step.
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "backends/headless/headless_run.h"
#include "game/direction.h"
#include "runner/outputs.h"
#include "services/colours.h"
#include "services/graphics.h"

namespace {

constexpr int GridCells = 16;
constexpr int MaxCellPixels = 64;

// A trail: its colour, the cell it starts in and its steps as keypad headings. The cyan worm's
// next step would run into the yellow trail.
struct Trail {
  int Colour;
  int X;
  int Y;
  std::string_view Steps;
};

constexpr std::array<Trail, 2> Trails = {{
    {Yellow, 2, 14, "88888888889666666666322222"},
    {LightCyan, 14, 12, "44444447777"},
}};

void FillCell(int cellX, int cellY, int colour) {
  const int cellPixels = (GetMaxX() + 1) / GridCells;
  for (int y = 0; y < cellPixels; ++y) {
    for (int x = 0; x < cellPixels; ++x) {
      PutPixel(cellX * cellPixels + x, cellY * cellPixels + y, colour);
    }
  }
}

int DrawIcon() {
  std::int16_t driver = 0;
  std::int16_t mode = 0;
  InitGraph(driver, mode, " ");
  if (GraphResult() != GrOk) return 1;
  for (const Trail& trail : Trails) {
    int x = trail.X;
    int y = trail.Y;
    FillCell(x, y, trail.Colour);
    for (const char heading : trail.Steps) {
      const Step step = StepOf(heading);
      x += step.Dx;
      y += step.Dy;
      FillCell(x, y, trail.Colour);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  int size = 0;
  const std::string_view sizeText = argc == 3 ? argv[1] : "";
  const auto [end, error] =
      std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (argc != 3 || error != std::errc{} || end != sizeText.data() + sizeText.size() ||
      size % GridCells != 0 || size < GridCells || size > GridCells * MaxCellPixels) {
    std::fprintf(stderr, "usage: orvan-icon SIZE FILE (SIZE a multiple of %d, at most %d)\n",
                 GridCells, GridCells * MaxCellPixels);
    return 2;
  }
  HeadlessOptions options;
  options.Width = size;
  options.Height = size;
  options.Seed = 0;
  const RunOutcome outcome = RunHeadless(options, DrawIcon);
  if (outcome.ExitCode != 0 || !WriteFile(argv[2], EncodeScreenPng(outcome.Screen))) {
    std::fprintf(stderr, "orvan-icon: could not draw or write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
