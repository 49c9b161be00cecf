#pragma once
// The whole program: start-up, the loop between menu and games, shutdown.
#include "services/backend.h"  // ResumePlace

// Returns the exit code: 0 after quitting, 1 when graphics cannot start.
// Ctrl-Break ends it through EndProgram with 255.
int RunProgram();

// The two halves of RunProgram. StartProgram opens the screen and sets the program up; false
// when graphics cannot start. ContinueProgram runs the loop between menu and games and ends the
// program; it marks the points it may be taken up again at (the top of that loop, and between
// two ticks of a game): after restoring the state and the services saved at one, it continues
// the run from there, given where that point was.
bool StartProgram();
int ContinueProgram(ResumePlace from = ResumePlace::TopOfLoop);
