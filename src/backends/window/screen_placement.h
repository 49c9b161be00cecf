#pragma once
// Where the screen sits in a window: scaled by a whole factor, centred on black; and where the
// window sits on the desktop.

struct Placement {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The largest whole factor at which the screen fits the area; 1 when even that does not fit.
int WholeScale(int areaWidth, int areaHeight, int screenWidth, int screenHeight);

// The screen at its largest whole factor, centred in the area (overhanging it evenly when even
// factor 1 does not fit); with `rowsBelow` screen rows under it, scaled alike, the two centred
// together, the screen on top.
Placement PlaceScreen(int areaWidth, int areaHeight, int screenWidth, int screenHeight,
                      int rowsBelow = 0);

// What a window manager draws around a window, in pixels on each side.
struct WindowFrame {
  int Left = 0;
  int Right = 0;
  int Top = 0;
  int Bottom = 0;
};

// The inside of a window showing the screen, on the desktop's usable `area`: at the largest whole
// factor, up to `scale` (0: any), at which it fits the area with its frame, the frame centred in
// the area; at factor 1 with the frame's top left corner on the area's when even that does not fit.
Placement PlaceWindow(const Placement& area, const WindowFrame& frame, int screenWidth,
                      int screenHeight, int scale);
