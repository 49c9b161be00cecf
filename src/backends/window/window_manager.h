#pragma once
// Whether a window manager looks after the window: without one, asking for fullscreen is a
// message nobody answers, which SDL waits for in vain.
#include <SDL.h>

// True also on drivers other than X11, where the desktop always has its say.
bool WindowManagerRuns(SDL_Window* window);
