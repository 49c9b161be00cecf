#!/usr/bin/env bash
# Computer players in the window: the title names them, and a three-player game that players 2
# and 3 (the computer) play while player 1 types nothing is recorded with their keys, so
# orvan-headless draws from the recording, without --bot, the very screen the window showed.
source "$(dirname "$0")/window_lib.sh"
start_display

recording="$WORK/bots.txt"
start_game --bot 3:easy --bot 2 --record "$recording"
title=$(xdotool getwindowname "$WINDOW")
[[ $title == "Kolvar Orvan - pocitac hraje za 2 (hard), 3 (easy)" ]] ||
  fail "the title does not name the computer's players: '$title'"

# Three players at TickDelay 1, then through the colours screen.
keys plus plus
xdotool key --delay 30 $(printf 'asterisk %.0s' $(seq 29))
keys s
sleep 0.3
keys space
# The result waits for Enter: the screen settles once the game is over.
game_over_screenshot "$WORK/shown.png" 90
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0

"$ORVAN_HEADLESS" --png "$WORK/headless.png" --state "$WORK/state.json" "$recording" \
  >"$WORK/headless.out" || fail "orvan-headless refused the recording"
grep -q '"ResultText":"Vyhral hrac c\.[23]"' "$WORK/state.json" ||
  fail "a computer player did not win: $(cat "$WORK/state.json")"
differ=$(differing_pixels "$WORK/headless.png" "$WORK/shown.png")
[[ $differ == 0 ]] || fail "orvan-headless differs from the window in $differ pixels"
