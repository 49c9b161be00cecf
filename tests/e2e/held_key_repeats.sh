#!/usr/bin/env bash
# A held key repeats as the desktop repeats it: "/" held for a second and a half slows the game
# by one step a repeat, and the menu then shows exactly what that many "/" presses show.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

xdotool keydown slash
sleep 1.5
xdotool keyup slash
settled_screenshot "$WORK/held.png"

for ((presses = 2; presses <= 100; ++presses)); do
  script=$(for ((i = 0; i < presses; ++i)); do echo "$i 47"; done)
  printf '%s\n' "$script" | "$ORVAN_HEADLESS" --png "$WORK/expected.png" - >/dev/null
  if [[ $(differing_pixels "$WORK/expected.png" "$WORK/held.png") == 0 ]]; then
    echo "held \"/\" gave $presses presses"
    keys q
    expect_exit 0
    exit 0
  fi
done
fail "the held key did not repeat: the menu matches no count of 2 to 100 presses"
