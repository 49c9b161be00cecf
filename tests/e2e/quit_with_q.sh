#!/usr/bin/env bash
# The game opens a real window and "q" at the first menu ends it with exit code 0.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game
keys q
expect_exit 0
