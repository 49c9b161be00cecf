#pragma once
// What the other threads (the game's, the interrupt watch) tell the window thread, as SDL user
// events. Safe from any thread, also before SDL starts and after it has gone.
#include <SDL.h>

enum Message : Uint32 { FrameWaiting, ProgramEnded, InterruptCaught, MessageCount };

// Window thread, once SDL runs: asks SDL for our event numbers.
bool RegisterMessages();
void Post(Message message);
bool IsMessage(const SDL_Event& event, Message message);
// Window thread: SDL_Quit, after which posts are dropped.
void QuitSdl();
