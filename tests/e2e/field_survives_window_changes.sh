#!/usr/bin/env bash
# The playing field is kept only on the screen, so the window must never lose it: a finished
# game's field with its result stays exactly as it was through a resize, the window being
# unmapped and mapped again, and fullscreen there and back.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

# The fastest game (TickDelay 1) for one player, who steers nothing and so runs into an edge
# within 640 ticks; the result then waits for Enter.
keys $(printf 'asterisk %.0s' {1..29}) s x
settled_screenshot "$WORK/result.png"

# The window may take a moment to redraw after each change; once it shows the field whole again,
# nothing of it was lost.
same_field() {
  local differ="no screenshot"
  wait_for 10 eval 'screenshot "$WORK/now.png" &&
    differ=$(differing_pixels "$WORK/result.png" "$WORK/now.png") && [[ $differ == 0 ]]' ||
    fail "$1: the field differs in $differ pixels"
}

xdotool windowsize --sync "$WINDOW" 900 600
same_field "resized"
xdotool windowunmap --sync "$WINDOW"
xdotool windowmap --sync "$WINDOW"
same_field "mapped again"
xdotool windowfocus --sync "$WINDOW"
keys alt+Return
same_field "fullscreen"
keys alt+Return
same_field "fullscreen and back"

keys Return q
expect_exit 0
