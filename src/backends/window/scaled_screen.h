#pragma once
// The window's picture drawn by hand into a surface of 15 to 32 bits a pixel: the screen through
// the palette, mapped into the surface's own pixel format, at its largest whole factor, centred
// on black. A game changes a few pixels a frame, so only the part of the rows they span is drawn
// again; that keeps the window thread's bursts short.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "services/backend.h"

struct RowSpan {
  int First = 0;  // screen rows First .. End-1
  int End = 0;
  int Left = 0;  // screen columns Left .. Right-1
  int Right = 0;
};

// The parts of the screen that differ between two frames of the same size and background: runs
// of changed rows a few rows apart joined into one, each with the columns its changes span.
std::vector<RowSpan> ChangedRows(const FrameBuffer& before, const FrameBuffer& after);

// True when `after` can be drawn over `before` row by row: same size, same background colour.
bool SameLayout(const FrameBuffer& before, const FrameBuffer& after);

class ScaledScreen {
 public:
  // The whole surface: border black, every row. False for surfaces of 8 bits a pixel.
  bool DrawAll(const FrameBuffer& screen, SDL_Surface* surface);
  // Only the parts in `rows`, over a surface that shows the rest of this screen already. False
  // as above.
  bool DrawRows(const FrameBuffer& screen, SDL_Surface* surface, const std::vector<RowSpan>& rows);
  // The parts of the surface the last DrawRows wrote.
  const std::vector<SDL_Rect>& Drawn() const { return DrawnRects; }

 private:
  void Paint(const FrameBuffer& screen, SDL_Surface* surface, const std::vector<RowSpan>& rows);
  // Screen row `row`, the columns of `span`, into Row at the surface's scale and format.
  void BuildRow(const FrameBuffer& screen, int row, const RowSpan& span, std::size_t runBytes);

  std::vector<std::uint8_t> Runs;  // each colour's run of pixels, in the surface's format
  std::vector<std::uint8_t> Row;   // one screen row at the surface's scale
  std::vector<SDL_Rect> DrawnRects;
};
