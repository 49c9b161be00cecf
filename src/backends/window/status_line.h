#pragma once
// The room's line under the game's screen, in the screen's own 8x8 font: outside the game's
// picture, which stays as every machine of the room draws it, and seen in fullscreen too.
#include <string>

#include "services/backend.h"

// The line's height in screen pixels: the font's 8 rows and 2 of space above and below.
inline constexpr int StatusRows = 12;

// `text` as a picture `width` screen pixels wide and StatusRows high, in palette indices: light
// grey on black, from the left, cut where it would pass the right edge.
FrameBuffer StatusPicture(const std::string& text, int width);
