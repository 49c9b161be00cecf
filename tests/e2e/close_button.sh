#!/usr/bin/env bash
# The window's close button (the window manager's close request, not a kill) ends the program
# at once with exit code 0, in the menu and in the middle of a game.
source "$(dirname "$0")/window_lib.sh"
start_display

start_game
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0

start_game
keys s x  # a game runs: the close arrives mid-tick
expect_running 0.3
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0
