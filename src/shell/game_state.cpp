/*
 * Holds the storage for the global State, which exists before main runs.
 */
#include "shell/game_state.h"

GameState State;
