#pragma once
// The program in a browser page, run again from the start each time it ends and the player asks
// for it (a key or a click), or a recording replayed instead. Never returns.
#include <string>

#include "backends/page/page_replay.h"

[[noreturn]] void RunInPage(int (*program)());

// What runs next; a run in progress ends at its next wait.
void ChooseLiveRun();
void ChooseReplay(PageReplay replay);
// The last recording opened, from its start; false when none was.
bool ChooseReplayAgain();

// The recording of the last live run that had keys (the one in progress first), as its file
// holds it; empty when there is none.
std::string LastRecording();
