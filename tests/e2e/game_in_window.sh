#!/usr/bin/env bash
# A whole game in the real window: started from the menu, steered from the keypad, left with
# Esc, and the menu shown again with the settings it had, exactly as orvan-headless draws it.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

# A slow game (TickDelay 120, 90 times "/") gives a lone worm at least 30 ticks, 3.6 s, before
# it can reach an edge, so it is surely still going when Esc comes.
xdotool key --delay 8 $(printf 'slash %.0s' {1..90})
keys Num_Lock s
expect_running 0.5
keys space
started=$(date +%s%N)
# Keypad 6 then 2 (sent by their level-1 names): right, then down. Whatever the worm's first
# heading, at least one of them turns it, so its trail is no straight line.
sleep 0.3
keys KP_Right
sleep 0.5
keys KP_Down

# The field: black but for one worm's trail, which bends, and never longer than the ticks of
# 120 ms since the game began (two more for the screenshot's own time).
bent_trail() {
  screenshot "$WORK/field.png" || return 1
  local ticks=$((($(date +%s%N) - started) / 120000000 + 2))
  convert "$WORK/field.png" txt:- | awk -v ticks="$ticks" '
    NR > 1 && $3 != "#000000" {
      split($1, xy, /[,:]/); x = xy[1]; y = xy[2]; n++
      if (n == 1 || x < left) left = x; if (n == 1 || x > right) right = x
      if (n == 1 || y < top) top = y; if (n == 1 || y > bottom) bottom = y
      colour[$3] = 1
    }
    END {
      if (n < 8 || n > ticks) { print "trail of " n " pixels after " ticks " ticks"; exit 1 }
      colours = 0; for (c in colour) colours++
      if (colours != 1) { print colours " colours on the field"; exit 1 }
      w = right - left + 1; h = bottom - top + 1; longest = w > h ? w : h
      if ((w == 1 || h == 1 || w == h) && n == longest) { print "the trail never turned"; exit 1 }
    }' >"$WORK/field.txt"
}
wait_for 10 bent_trail || fail "the field after steering: $(cat "$WORK/field.txt")"
keys Escape

menu_keys=$(for ((i = 0; i < 90; ++i)); do echo "$i 47"; done; echo "100 115"; echo "200 32"; echo "300 27")
expect_screen_as_headless menu-after-game "$menu_keys"

keys q
expect_exit 0
