#!/usr/bin/env bash
# A game recorded in the window replays exactly: two players at TickDelay 1 and at 30, steered
# and recoloured with keys typed at random moments, recorded until the result, then the window
# closed. orvan-headless draws from the recording the very screen the window showed last, and
# `orvan --replay` ends on it too. A recording cut by Ctrl-Break replays to the same "^C".
source "$(dirname "$0")/window_lib.sh"
start_display

# Player 1 on the keypad (sent by their level-1 names) and + -, player 2 on Q W E A D Z X C
# and T R.
readonly GAME_KEYS=(KP_Home KP_Up KP_Prior KP_Left KP_Right KP_End KP_Down KP_Next plus minus
  q w e a d z x c t r)

# Keys at random moments, 0 to 250 ms apart, for about $1 seconds.
random_play() {
  local end=$((SECONDS + $1))
  while ((SECONDS < end)) && game_running; do
    keys "${GAME_KEYS[RANDOM % ${#GAME_KEYS[@]}]}"
    sleep "0.$((RANDOM % 250))"
  done
}

# Two players at the given TickDelay (from the menu's 30), then through the colours screen.
start_two_player_game() {
  local delay=$1
  keys Num_Lock plus
  if ((delay < 30)); then xdotool key --delay 30 $(printf 'asterisk %.0s' $(seq $((30 - delay)))); fi
  keys s
  sleep 0.3
  keys space
}

# Waits until the window shows what orvan-headless draws from the recording; $2 its name.
expect_replay_screen() {
  local expected=$1 name=$2 shown="$WORK/$name.replay.png" differ="?" end=$((SECONDS + 60))
  until screenshot "$shown" && differ=$(differing_pixels "$expected" "$shown") && [[ $differ == 0 ]]; do
    ((SECONDS < end)) || fail "$name: the replay differs from orvan-headless in $differ pixels"
    sleep 0.2
  done
}

# Replays the recording in the window to its last screen; a key then ends the replay. Keys
# recorded on the result screen change nothing there, so the screen is shown before the replay
# is over: x is typed until it ends the replay (before that, the game never sees it).
replay_in_window() {
  local recording=$1 expected=$2 name=$3
  start_game --replay "$recording"
  expect_replay_screen "$expected" "$name"
  wait_for 30 eval 'keys x; sleep 0.2; ! game_running' || fail "$name: a key did not end the replay"
  expect_exit 0
}

record_game() {
  local delay=$1 recording="$WORK/game-$1.txt"
  start_game --record "$recording"
  start_two_player_game "$delay"
  random_play 3
  # The result waits for Enter: the screen settles once the game is over.
  local end=$((SECONDS + 60))
  until settled_screenshot "$WORK/shown-$delay.png" && sleep 1 && screenshot "$WORK/again.png" &&
    [[ $(differing_pixels "$WORK/shown-$delay.png" "$WORK/again.png") == 0 ]]; do
    ((SECONDS < end)) || fail "TickDelay $delay: the game never ended"
  done
  "$SEND_CLOSE_REQUEST" "$WINDOW"
  expect_exit 0

  grep -q '^seed [0-9]*$' "$recording" || fail "no seed in the recording: $(head -3 "$recording")"
  tail -n1 "$recording" | grep -q ' end$' || fail "the recording has no end line"
  "$ORVAN_HEADLESS" --png "$WORK/headless-$delay.png" --state "$WORK/state-$delay.json" \
    "$recording" >"$WORK/headless-$delay.out" || fail "orvan-headless refused the recording"
  grep -q '"TickDelay":'"$delay"',' "$WORK/state-$delay.json" ||
    fail "TickDelay $delay: the replay's state is $(cat "$WORK/state-$delay.json")"
  differ=$(differing_pixels "$WORK/headless-$delay.png" "$WORK/shown-$delay.png")
  [[ $differ == 0 ]] || fail "TickDelay $delay: orvan-headless differs from the window in $differ pixels"
  replay_in_window "$recording" "$WORK/headless-$delay.png" "tick-$delay"
}

record_game 1
record_game 30

# Cut by Ctrl-Break in the middle of a game: the window ends at once with "^C" drawn.
start_game --record "$WORK/break.txt"
start_two_player_game 30
random_play 1
keys ctrl+Pause
expect_exit 255
tail -n2 "$WORK/break.txt" | head -n1 | grep -q ' break$' || fail "no Ctrl-Break recorded"
"$ORVAN_HEADLESS" --png "$WORK/headless-break.png" "$WORK/break.txt" >"$WORK/break.out" || true
grep -q '^ended: exit 255' "$WORK/break.out" || fail "the replay did not end by Ctrl-Break: $(cat "$WORK/break.out")"
replay_in_window "$WORK/break.txt" "$WORK/headless-break.png" break
