#!/usr/bin/env bash
# The keypad reaches the game as on a PC: "+", "-", "*" and "/" whatever Num Lock says; the
# digit keys give digits with Num Lock on and cursor keys with it off, so keypad 3 is Page Down
# (second character 81, "Q") and quits from the menu only with Num Lock off. Keys are sent by
# their level-1 names (KP_Next is keypad 3), so xdotool adds no Shift of its own.
source "$(dirname "$0")/window_lib.sh"
start_display

# Num Lock off (as Xvfb starts).
start_game
keys KP_Add KP_Add KP_Subtract KP_Divide KP_Divide KP_Multiply
expect_screen_as_headless grey-keys "$(typed '++-//*')"
keys KP_Next
expect_exit 0

# Num Lock switched on while the game runs, then off again.
start_game
keys Num_Lock KP_Next KP_Add
expect_running
expect_screen_as_headless num-lock-on "$(typed '3+')"
keys Num_Lock KP_Next
expect_exit 0

# Num Lock already on when the game starts; the grey Page Down quits all the same.
keys Num_Lock
start_game
keys KP_Next KP_Up KP_Home
expect_running
expect_screen_as_headless digits "$(typed '387')"
keys Next
expect_exit 0
