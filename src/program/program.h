#pragma once
// The whole program: start-up, the loop between menu and games, shutdown.

// Returns the exit code: 0 after quitting, 1 when graphics cannot start.
// Ctrl-Break ends it through EndProgram with 255.
int RunProgram();
