#!/usr/bin/env bash
# --scale and --fullscreen choose how the window starts: a factor too large for the 1280 x 1024
# desktop becomes the largest that fits, without a word; fullscreen covers the desktop (under a
# window manager, as on a desktop; its frame would cut the 1280-wide window at scale 2) and
# Alt+Enter leaves it for the windowed size. The menu is the same as headless each time.
source "$(dirname "$0")/window_lib.sh"
start_display

window_size() {
  xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' '
}

window_size_is() {
  [[ $(window_size) == "WIDTH=$1 HEIGHT=$2 " ]]
}

expect_size() {
  wait_for 5 window_size_is "$1" "$2" || fail "$3: window $(window_size), expected $1x$2"
}

# Starts the game with the given options and checks the window's size and its menu.
expect_start() {
  local width=$1 height=$2
  shift 2
  start_game "$@"
  expect_size "$width" "$height" "$*"
  expect_screen_as_headless "menu-${width}x$height" ""
}

quit() {
  keys q
  expect_exit 0
  [[ ! -s $WORK/game.err ]] || fail "said '$(cat "$WORK/game.err")'"
}

expect_start 640 480 --scale 1
quit
expect_start 1280 960 --scale 8
quit

start_window_manager
expect_start 1280 1024 --fullscreen --scale 1
keys alt+Return
expect_size 640 480 "--fullscreen --scale 1, then Alt+Enter"
expect_screen_as_headless windowed ""
quit
