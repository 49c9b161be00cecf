#!/usr/bin/env bash
# The window shows the palette on displays of 16, 24 and 15 bits a pixel, the same screen as
# orvan-headless (16 and 15 bits keep only each colour's top 5 or 6 bits, hence the tolerance,
# far below the distance between any two palette colours). On a display of 8 bits, which no
# window surface can draw in, the program ends with 1 and says why in one line.
source "$(dirname "$0")/window_lib.sh"

for depth in 16 24 15; do
  DISPLAY_DEPTH=$depth start_display
  start_game
  COLOUR_TOLERANCE=$((depth == 24 ? 0 : 4)) expect_screen_as_headless "menu-at-$depth-bits" ""
  keys q
  expect_exit 0
  stop_display
done

DISPLAY_DEPTH=8 start_display
code=0
timeout 20 "$ORVAN" >"$WORK/game.out" 2>"$WORK/game.err" || code=$?
[[ $code == 1 ]] || fail "on an 8-bit display: exit code $code, expected 1"
[[ $(wc -l <"$WORK/game.err") == 1 && $(cat "$WORK/game.err") == orvan:*bits* ]] ||
  fail "on an 8-bit display, standard error held: $(cat "$WORK/game.err")"
