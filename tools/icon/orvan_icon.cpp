// orvan-icon [--maskable] SIZE FILE: the desktop icon, drawn by the game's own screen code on the
// headless backend: worms and their trails on the black field, one cell of a 16 x 16 grid per
// step. --maskable draws the grid smaller, in the middle, inside the circle of 80% of the size
// that a launcher's mask always keeps.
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

// Of a maskable icon's size: the grid's cells, so that the whole grid, 16 of them, fits in the
// square inside the mask's circle (80% across, so 57% a side).
constexpr int MaskableCells = 28;

bool Maskable = false;

void FillCell(int cellX, int cellY, int colour) {
  const int size = GetMaxX() + 1;
  const int cellPixels = Maskable ? size / MaskableCells : size / GridCells;
  const int offset = (size - GridCells * cellPixels) / 2;
  for (int y = 0; y < cellPixels; ++y) {
    for (int x = 0; x < cellPixels; ++x) {
      PutPixel(offset + cellX * cellPixels + x, offset + cellY * cellPixels + y, colour);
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
  Maskable = argc == 4 && std::string_view(argv[1]) == "--maskable";
  const int first = Maskable ? 2 : 1;
  int size = 0;
  const std::string_view sizeText = argc == first + 2 ? argv[first] : "";
  const auto [end, error] =
      std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (argc != first + 2 || error != std::errc{} || end != sizeText.data() + sizeText.size() ||
      size % GridCells != 0 || size < GridCells * (Maskable ? 2 : 1) ||
      size > GridCells * MaxCellPixels) {
    std::fprintf(stderr,
                 "usage: orvan-icon [--maskable] SIZE FILE (SIZE a multiple of %d, at most %d)\n",
                 GridCells, GridCells * MaxCellPixels);
    return 2;
  }
  HeadlessOptions options;
  options.Width = size;
  options.Height = size;
  options.Seed = 0;
  const RunOutcome outcome = RunHeadless(options, DrawIcon);
  const char* file = argv[first + 1];
  if (outcome.ExitCode != 0 || !WriteFile(file, EncodeScreenPng(outcome.Screen))) {
    std::fprintf(stderr, "orvan-icon: could not draw or write %s\n", file);
    return 1;
  }
  return 0;
}
