#pragma once
// The whole program: start-up, the loop between menu and games, shutdown.

// Returns the exit code: 0 after quitting, 1 when graphics cannot start.
// Ctrl-Break ends it through EndProgram with 255.
int RunProgram();

// The two halves of RunProgram. StartProgram opens the screen and sets the program up; false
// when graphics cannot start. ContinueProgram runs the loop between menu and games from its
// top, where it marks the point it may be taken up again at, and ends the program: after
// restoring the state and the services saved there, it continues a run from that point.
bool StartProgram();
int ContinueProgram();
