#!/usr/bin/env bash
# Ctrl+Pause is Ctrl-Break: the program ends with exit code 255, discarding the keys still
# waiting. SIGINT from a terminal acts the same way.
source "$(dirname "$0")/window_lib.sh"
start_display

start_game
keys ctrl+Pause
expect_exit 255

start_game
kill -INT "$GAME_PID"
expect_exit 255
