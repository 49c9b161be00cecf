#!/usr/bin/env bash
# The window shows, pixel for pixel, what orvan-headless shows after the same keys, at the
# window's whole-factor scale, after resizing (scale 1, centred on black) and after the window
# was unmapped and mapped again (shown anew on expose).
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

expect_screen_as_headless first-menu ""
keys plus plus plus asterisk asterisk slash minus
expect_screen_as_headless settings "$(typed '+++**/-')"

xdotool windowsize --sync "$WINDOW" 1000 700
expect_screen_as_headless resized "$(typed '+++**/-')"
import -window "$WINDOW" "$WORK/resized-raw.png"
corners=$(convert "$WORK/resized-raw.png" -crop 180x110+0+0 +repage -format '%[fx:maxima]' info:)
[[ $corners == 0 ]] || fail "the band around the resized screen is not black"

xdotool windowunmap --sync "$WINDOW"
xdotool windowmap --sync "$WINDOW"
expect_screen_as_headless mapped-again "$(typed '+++**/-')"

xdotool windowfocus --sync "$WINDOW"
keys q
expect_exit 0
