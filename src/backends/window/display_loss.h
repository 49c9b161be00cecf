#pragma once
// Losing the X server (killed, or the connection cut) ends the program on purpose: left to
// itself Xlib calls exit() on whichever thread noticed while the game thread may still be
// drawing, and static destructors run under it.
#include <SDL.h>

#include <functional>

// Once SDL has opened its display: when the display is lost, or refuses a request (as it does
// once another program has destroyed the window), one line on standard error says so, `finish`
// runs (what must be kept, such as a recording's end) on the thread that noticed, and the
// process ends with exit code 1, no destructor run: not Xlib's report of several lines and its
// exit(). Called again, it replaces `finish` (empty: nothing). Does nothing on drivers other than
// SDL's X11 one.
void EndWhenDisplayLost(std::function<void()> finish);

// The game's window, so that a request refused for naming it is told as the window's loss.
void WatchWindow(SDL_Window* window);

// Before SDL opens its display: SDL keeps the error handler it finds and puts it back when it
// ends, after which errors still on their way (a wake-up sent on SDL's second connection to a
// window already gone) meet it instead of Xlib's default, which would exit(1) as the game quits.
void IgnoreDisplayErrorsOnceSdlEnds();

// From now on an error the X server reports is ignored, not fatal: while the window goes away a
// wake-up that SDL sent from another thread may reach the server after the window it names,
// and Xlib's default answer to that is exit(1). Call it only on the way out.
void IgnoreDisplayErrorsFromNowOn();
