#!/usr/bin/env bash
# Alt+Enter toggles fullscreen and never reaches the game: the menu after it shows exactly the
# keys around it, a burst of toggles holds back no key, and on the player-colours screen, which
# any key leaves, it starts no game.
# Xvfb has no window manager to make the window fullscreen, so screens are compared once the
# window is back.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

keys plus alt+Return slash alt+Return
expect_screen_as_headless menu "$(typed '+/')"

# A burst of toggles holds no key back: 60 Alt+Enter and a "+" typed at once, and the "+" is on
# the screen in well under the six seconds that 60 toggles one by one take without a window
# manager (SDL waits about a tenth of a second in each for one to answer).
started=$(date +%s%N)
xdotool key --delay 0 $(printf 'alt+Return %.0s' {1..60}) plus
expect_screen_as_headless menu-after-toggles "$(typed '+/+')"
took_ms=$((($(date +%s%N) - started) / 1000000))
echo "the key after 60 toggles was shown after $took_ms ms"
((took_ms < 3000)) || fail "60 toggles held the key after them back for $took_ms ms"

keys s
settled_screenshot "$WORK/colours.png"
keys alt+Return
sleep 0.5
keys alt+Return
# Once the window is back it shows the colours screen again; a game started by either Alt+Enter
# would have cleared it for good.
wait_for 10 eval 'screenshot "$WORK/colours-again.png" &&
  [[ $(differing_pixels "$WORK/colours.png" "$WORK/colours-again.png") == 0 ]]' ||
  fail "Alt+Enter left the player-colours screen"

# Any other key does leave it, so the check above would have seen a game start.
keys x
wait_for 10 eval 'screenshot "$WORK/game.png" &&
  [[ $(differing_pixels "$WORK/colours.png" "$WORK/game.png") != 0 ]]' ||
  fail "a key on the player-colours screen started no game"
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0
