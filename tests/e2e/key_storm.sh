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
# The keyboard stays full until the game's ticks have read it empty, a key a tick: Esc (ending
# the game) and Enter (leaving its result, should the worm have met an edge) are typed until the
# menu is back.
printf '%s\n' "$(typed '+-/')" "0 115" "0 32" "0 27" |
  "$ORVAN_HEADLESS" --png "$WORK/menu.png" - >/dev/null || fail "orvan-headless failed"
back_in_menu() {
  keys Escape Return
  screenshot "$WORK/shown.png" && [[ $(differing_pixels "$WORK/menu.png" "$WORK/shown.png") == 0 ]]
}
wait_for 20 back_in_menu || fail "the menu never came back after the storm in a game"
keys q
expect_exit 0
