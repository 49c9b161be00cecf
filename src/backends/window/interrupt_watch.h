#pragma once
// Ctrl+C in the terminal the game was started from (SIGINT) acts as Ctrl-Break.

// Catches SIGINT from now on; `wake` is called on a thread of its own after each one, to
// wake the window thread, which then calls TakeInterrupt.
void WatchInterrupts(void (*wake)());
// True once for each SIGINT caught since the last call.
bool TakeInterrupt();
