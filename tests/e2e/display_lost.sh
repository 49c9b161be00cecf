#!/usr/bin/env bash
# The X server going away during a game ends the program within a second, with exit code 1 and
# one line of its own on standard error: not Xlib's message and exit() from under the running
# game, whose static destructors would race the game thread.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game
start_play
stop_display
ends_within 1000 || fail "the game still runs a second after its display went"
[[ $GAME_CODE == 1 ]] || fail "exit code $GAME_CODE, expected 1"
[[ $(wc -l <"$WORK/game.err") == 1 && $(cat "$WORK/game.err") == orvan:* ]] ||
  fail "standard error held: $(cat "$WORK/game.err")"
