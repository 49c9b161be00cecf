#pragma once
// Losing the X server (killed, or the connection cut) ends the program on purpose: left to
// itself Xlib calls exit() on whichever thread noticed while the game thread may still be
// drawing, and static destructors run under it.
#include <functional>

// Once SDL has opened its display: when the display is lost, one line on standard error says
// so, `finish` runs (what must be kept, such as a recording's end) on the thread that noticed,
// and the process ends with exit code 1, no destructor run. Called again, it replaces `finish`
// (empty: nothing). Does nothing on drivers other than SDL's X11 one.
void EndWhenDisplayLost(std::function<void()> finish);
