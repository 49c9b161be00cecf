#pragma once
// The backend a run uses, for the services that call it. Not for backends or the game.
#include <string_view>

#include "services/backend.h"

Backend& CurrentBackend();
// Installs a backend outside RunOnBackend (tests that draw directly); null uninstalls it.
void UseBackend(Backend* backend);
// The screen as the services keep it, handed to the backend at every wait.
const FrameBuffer& CurrentScreen();
// Text as a PC writes it over the graphics: at a character cell, top-left aligned.
void DrawConsoleText(int column, int row, std::string_view text, int colour);
// Unwinds to RunOnBackend, which returns this exit code.
[[noreturn]] void EndProgram(int code);
