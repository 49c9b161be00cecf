#!/usr/bin/env bash
# The keypad reaches the game as on a PC with Num Lock on, whatever the desktop's Num Lock says:
# it is read by its place, like the letters whatever Caps Lock says, so player 1 steers on a
# machine whose Num Lock is off. "+", "-", "*" and "/" type themselves, the digit keys their
# digits; the grey Page Down (second character 81, "Q") quits from the menu, keypad 3 does not.
# Keys are sent by their level-1 names (KP_Next is keypad 3 with Num Lock off), so xdotool adds
# no Shift of its own.
source "$(dirname "$0")/window_lib.sh"
start_display

# Player 1's eight direction keys as they reach the program in a recording: a key's code, the
# digit's, as the game's controls read them ("0 72" would be the arrow up, which steers nobody).
readonly STEER_KEYS=(KP_Home KP_Up KP_Prior KP_Left KP_Right KP_End KP_Down KP_Next)
readonly STEER_CODES="55 56 57 52 54 49 50 51"

# Plays a one-player game steered on the keypad, recorded, and checks the codes it recorded.
expect_keypad_steers() {
  local name=$1 recording="$WORK/$1.txt"
  start_game --record "$recording"
  keys s space "${STEER_KEYS[@]}" Escape Return q
  expect_exit 0
  local codes
  codes=$(awk 'NR > 1 && $2 != "" && $2 != "end" && $3 == "" { print $2 }' "$recording" |
    awk '$1 >= 49 && $1 <= 57' | tr '\n' ' ')
  [[ $codes == "$STEER_CODES " ]] ||
    fail "$name: the keypad recorded '$codes', expected '$STEER_CODES ': $(cat "$recording")"
}

# Num Lock off (as Xvfb starts).
start_game
keys KP_Add KP_Add KP_Subtract KP_Divide KP_Divide KP_Multiply KP_Next
expect_running
expect_screen_as_headless grey-keys "$(typed '++-//*3')"
keys Next
expect_exit 0
expect_keypad_steers num-lock-off

# Num Lock switched on while the game runs, then off again: the keypad types the same.
start_game
keys Num_Lock KP_Next KP_Add Num_Lock KP_Next KP_Add
expect_running
expect_screen_as_headless num-lock-toggled "$(typed '3+3+')"
keys Next
expect_exit 0

# Num Lock already on when the game starts.
keys Num_Lock
start_game
keys KP_Next KP_Up KP_Home
expect_running
expect_screen_as_headless digits "$(typed '387')"
keys Next
expect_exit 0
expect_keypad_steers num-lock-on
