#!/usr/bin/env bash
# Keys are read by their place on the keyboard, as a PC without a layout driver read them: with a
# Czech or French desktop layout the game still gets the US character of each place. Keys are
# sent as X key codes, which name places: 21 is US "=" ("+" with Shift), 20 "-", 17 "8" ("*"
# with Shift), 61 "/", 24 "q" and 38 "a".
source "$(dirname "$0")/window_lib.sh"
start_display

use_layout() {
  setxkbmap "$1"
  setxkbmap -query | grep -q "^layout: *$1\$" || fail "the desktop layout is not $1"
}

use_layout cz
start_game
keys shift+21 shift+21 20 shift+17 61
expect_screen_as_headless czech "$(typed '++-*/')"
keys 24
expect_exit 0

# French AZERTY swaps A and Q: the key labelled Q there is the US "a" place and must not quit.
use_layout fr
start_game
keys 38
expect_running 1
keys 24
expect_exit 0
