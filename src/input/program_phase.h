#pragma once
// Which of its screens the program is on, as pads and touch controls need to know it: the same
// button starts a game in the menu and goes on after a result, and no direction may ever reach
// the menu, where player 2's up-left is Q.
#include "state/game_state.h"

enum class ProgramPhase { Play, Menu, ColourScreen, Result };

// The screen the program waits for a key on, read from the state at the wait: the colour screen
// follows a new game's setup (every player alive, no key of play read yet), a result ends a game
// played (some player out), the menu is everything else. A result shown in the very tick that
// read an Esc looks like the menu; a pad's B goes on from either.
ProgramPhase WaitingPhase(const GameState& state);
