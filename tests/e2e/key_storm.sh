#!/usr/bin/env bash
# Ten thousand keys typed as fast as the display takes them, in the menu and during a game,
# neither hang nor break the program: the keyboard keeps its 15 and drops the rest, and the keys
# that come next act as they always do. B has no meaning anywhere in the program.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

storm() {
  xdotool key --delay 0 $(printf 'b %.0s' {1..10000})
}

storm
keys plus minus slash
expect_screen_as_headless menu-after-storm "$(typed '+-/')"

start_play
storm
# Esc ends the game, or, if the worm met an edge meanwhile, Enter leaves its result.
keys Escape Return
expect_screen_as_headless menu-after-game-storm "$(typed '+-/')" "0 115" "0 32" "0 27"
keys q
expect_exit 0
