#pragma once
// Physical keys of the window's keyboard turned into the characters a PC BIOS queues, through
// the table every backend shares (input/physical_keys.h).
#include <SDL.h>

#include <optional>

#include "services/backend.h"

// What a key press gives the game, as a PC BIOS with no layout driver delivers it; nullopt for
// presses that give nothing (a modifier alone, unknown keys).
std::optional<PcKey> TranslateKey(SDL_Scancode scancode, Uint16 modifiers);
// Ctrl+Pause (and Ctrl+ScrollLock, the other Break position on PC keyboards).
bool IsCtrlBreak(SDL_Scancode scancode, Uint16 modifiers);
// Print Screen alone (or with Shift), the window's screenshot key: with Ctrl it is a key of the
// game's, with Alt the system's, with the logo key the desktop's.
bool IsScreenshotKey(SDL_Scancode scancode, Uint16 modifiers);
// F3 alone: in a room, the network figures under the screen, shown or put away.
bool IsStatsKey(SDL_Scancode scancode, Uint16 modifiers);
