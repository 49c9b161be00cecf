#!/usr/bin/env bash
# Another program destroying the window (xdotool windowclose) ends the game as a lost display
# does: exit code 1 within a second and one line of the program's own on standard error, not
# the X library's report of several lines; a recording is closed with its end line. Both in the
# menu, where the program waits for a key, and during a game.
source "$(dirname "$0")/window_lib.sh"
start_display

expect_one_line_end() {
  local what=$1 recording=$2
  ends_within 1000 || fail "$what: the game still runs a second after its window went"
  [[ $GAME_CODE == 1 ]] || fail "$what: exit code $GAME_CODE, expected 1"
  [[ $(wc -l <"$WORK/game.err") == 1 && $(cat "$WORK/game.err") == "orvan: the window was closed"* ]] ||
    fail "$what: standard error held: $(cat "$WORK/game.err")"
  tail -n1 "$recording" | grep -q ' end$' || fail "$what: the recording has no end line"
}

start_game --record "$WORK/menu.txt"
xdotool windowclose "$WINDOW"
expect_one_line_end "in the menu" "$WORK/menu.txt"

start_game --record "$WORK/game.txt"
start_play
xdotool windowclose "$WINDOW"
expect_one_line_end "in a game" "$WORK/game.txt"
