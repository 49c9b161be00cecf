#pragma once
// The window's picture drawn by hand into a surface of 15 to 32 bits a pixel: the screen through
// the palette, mapped into the surface's own pixel format, at its largest whole factor, centred
// on black. A game changes a few pixels a frame, so only the part of the rows they span is drawn
// again; that keeps the window thread's bursts short.
#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "backends/shared/changed_areas.h"
#include "backends/window/screen_placement.h"
#include "services/backend.h"

class ScaledScreen {
 public:
  // Leaves `picture` (the room's line, as wide as the screen) under the screen, scaled alike;
  // an empty picture (the default) leaves no room for one.
  void SetBelow(FrameBuffer picture) { Below = std::move(picture); }
  // The whole surface: border black, every row, the picture below. False for surfaces of 8 bits
  // a pixel.
  bool DrawAll(const FrameBuffer& screen, SDL_Surface* surface);
  // Only the picture below, over a surface that shows this screen already; its part of the
  // surface in Drawn(). False as above.
  bool DrawBelow(const FrameBuffer& screen, SDL_Surface* surface);
  // Only the parts in `rows`, over a surface that shows the rest of this screen already. False
  // as above.
  bool DrawRows(const FrameBuffer& screen, SDL_Surface* surface,
                const std::vector<ChangedArea>& rows);
  // The parts of the surface the last DrawRows wrote.
  const std::vector<SDL_Rect>& Drawn() const { return DrawnRects; }

 private:
  // Where the screen lies on `surface`.
  Placement Placed(const FrameBuffer& screen, const SDL_Surface* surface) const;
  // `rows` of `picture` at `scale`, its top left corner at `placed`'s.
  void Paint(const FrameBuffer& picture, const Placement& placed, int scale, SDL_Surface* surface,
             const std::vector<ChangedArea>& rows);
  // Screen row `row`, the columns of `span`, into Row at the surface's scale and format.
  void BuildRow(const FrameBuffer& screen, int row, const ChangedArea& span, std::size_t runBytes);

  std::vector<std::uint8_t> Runs;  // each colour's run of pixels, in the surface's format
  std::vector<std::uint8_t> Row;   // one screen row at the surface's scale
  std::vector<SDL_Rect> DrawnRects;
  FrameBuffer Below;
};
