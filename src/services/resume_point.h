#pragma once
// Where the program can be taken up again: the top of its loop between menu and games, and
// between two ticks of a game.
#include "services/backend.h"  // ResumePlace

// Tells the backend the program stands there (Backend::AtResumePoint), and at a tick of a game
// that a tick begins (Backend::AtTick).
void MarkResumePoint(ResumePlace place);
