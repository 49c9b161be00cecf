#!/usr/bin/env bash
# The keyboard holds 15 keys, as on the PC, also when a real keyboard floods it: in the slowest
# game (a key read every 255 ms) the keys typed at once beyond what it holds are dropped.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game

xdotool key --delay 3 $(printf 'slash %.0s' {1..225})
keys s
expect_running 0.5
# The colours screen takes the Space; then 14 "-" bring player 1's colour down to 1 whatever it
# was, and of the 12 "+" only the one or two that still find room (a tick may read a key while
# they come) raise it. A keyboard holding them all would end at 13.
xdotool key --delay 1 space $(printf 'minus %.0s' {1..14}) $(printf 'plus %.0s' {1..12})

# Once every key that was kept has been read (16 ticks, 4 s), the pixels painted between two
# screenshots are in the colour of the trail then.
new_trail_dark() {
  screenshot "$WORK/before.png" || return 1
  sleep 1.2
  screenshot "$WORK/after.png" || return 1
  compare "$WORK/before.png" "$WORK/after.png" -compose src -highlight-color white \
    -lowlight-color black "$WORK/new.png" 2>/dev/null || true
  convert "$WORK/after.png" "$WORK/new.png" -compose multiply -composite txt:- | awk '
    NR > 1 && $3 != "#000000" { colour[$3]++; n++ }
    END {
      if (n < 2) { print "no new trail (" n " pixels)"; exit 1 }
      for (c in colour) if (c != "#00AA00" && c != "#00AAAA" && c != "#AA0000") {
        print "new trail in " c; exit 1
      }
    }' >"$WORK/new.txt"
}
wait_for 20 new_trail_dark || fail "after the flood: $(cat "$WORK/new.txt")"
# On a loaded machine the worm may have met the edge by now, and its result takes only Enter:
# Esc ends a game still running, Enter leaves a result shown (the menu ignores it), Q quits.
keys Escape Return q
expect_exit 0
