/*
 * Defines the State that the header declares extern, so its users share one object.
 */
#include "state/game_state.h"

GameState State;
