#pragma once
// The exit statuses every program of the game ends with.

inline constexpr int QuitExitCode = 0;         // Q in the menu, or the window closed
inline constexpr int NoGraphicsExitCode = 1;   // no display it can show 16 colours on, or lost
inline constexpr int RefusedExitCode = 2;      // a command line, script or output refused
inline constexpr int CtrlBreakExitCode = 255;  // Ctrl-Break
