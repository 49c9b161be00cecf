#pragma once
// The exit statuses every program of the game ends with.

inline constexpr int QuitExitCode = 0;         // Q in the menu, or the window closed
inline constexpr int NoGraphicsExitCode = 1;   // no display it can show 16 colours on, or lost
inline constexpr int RefusedExitCode = 2;      // a command line, script or output refused
inline constexpr int CutOffExitCode = 3;       // orvan-headless: a recording replayed to its cut
inline constexpr int DesyncExitCode = 4;       // games came apart: online, or in a sync test
inline constexpr int CtrlBreakExitCode = 255;  // Ctrl-Break
