#pragma once
// The program in a real window.

// How the window starts; filled from the game's command line.
struct WindowOptions {
  bool Fullscreen = false;
  int Scale = 0;  // a whole factor, lowered to the largest that fits; 0: the largest that fits
};

// Runs the program with the screen in a real window and returns the process exit code.
// Ctrl-Break ends with 255, closing the window with 0, failing graphics with 1.
int RunInWindow(int (*program)(), const WindowOptions& options);
