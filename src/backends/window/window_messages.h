#pragma once
// What the other threads (the game's, the interrupt watch) tell the window thread, as SDL user
// events. Safe from any thread, also before SDL starts and after it has gone.
#include <SDL.h>

enum Message : Uint32 { FrameWaiting, ProgramEnded, InterruptCaught, MessageCount };

// Window thread, once SDL runs: asks SDL for our event numbers.
bool RegisterMessages();
// True when the message is queued, or dropped on purpose (SDL not started or gone); false when
// SDL refused it (its queue full), so it may be tried again.
bool Post(Message message);
// Window thread: SDL_Quit, after which posts are dropped.
void QuitSdl();
