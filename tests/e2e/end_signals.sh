#!/usr/bin/env bash
# SIGTERM and SIGHUP during a game end the program at once (killed by the signal, as a program
# asked to stop is), with no hang on the game thread or the window.
source "$(dirname "$0")/window_lib.sh"
start_display
for signal in TERM HUP; do
  start_game
  start_play
  kill -s "$signal" "$GAME_PID"
  ends_within 500 || fail "the game still runs half a second after SIG$signal"
  expected=$((128 + $(kill -l "$signal")))
  [[ $GAME_CODE == "$expected" ]] || fail "after SIG$signal: exit code $GAME_CODE, expected $expected"
done
