#!/usr/bin/env bash
# 500 window resizes during the fastest game (TickDelay 1) never stall it: the worm keeps its
# speed of a pixel a millisecond, so the game is over about its trail's length in milliseconds
# after it began. The resizes go on for longer than such a game lasts.
source "$(dirname "$0")/window_lib.sh"
start_display
start_game
xdotool key --delay 3 $(printf 'asterisk %.0s' {1..40})  # from TickDelay 30 down to 1
keys s

# Spread over half a second, about the length of a game at this speed.
sizes=()
for ((i = 0; i < 500; ++i)); do
  sizes+=(windowsize "$WINDOW" $((640 + i % 7 * 90)) $((480 + i % 5 * 110)) sleep 0.001)
done
xdotool key space "${sizes[@]}" &
resizer=$!
started=$(date +%s%N)

# The game thread sleeps to each tick's end in clock_nanosleep (system call 230); once the game
# is over it waits for Enter on a futex (202). Read from /proc, so the window's own pace, which
# the resizes slow, does not blur when the game ended.
thread_in_call() {
  local task call
  for task in /proc/"$GAME_PID"/task/*; do
    read -r call _ <"$task/syscall" 2>/dev/null || continue
    [[ $call == "$1" ]] && echo "${task##*/}"
  done
  return 0
}
game_thread=""
until [[ -n $game_thread ]]; do
  game_thread=$(thread_in_call 230 | head -n1)
  (($(date +%s%N) - started < 5000000000)) || fail "the game never started"
done
waiting=0
while ((waiting < 2)); do
  read -r call _ <"/proc/$GAME_PID/task/$game_thread/syscall"
  if [[ $call == 202 ]]; then ((++waiting)); else waiting=0; fi
  (($(date +%s%N) - started < 10000000000)) || fail "the game never ended"
  sleep 0.005
done
ended_ms=$((($(date +%s%N) - started) / 1000000))
wait "$resizer" || fail "the resizes failed"

# The trail: every lit pixel but the result's red text across the middle of the screen.
trail_length() {
  settled_screenshot "$WORK/end.png"
  convert "$WORK/end.png" txt:- | awk '
    NR > 1 && $3 != "#000000" {
      split($1, xy, /[,:]/)
      if (!($3 == "#FF5555" && xy[2] >= 224 && xy[2] < 256)) n++
    }
    END { print n + 0 }'
}
trail=$(trail_length)
echo "a trail of $trail pixels, the game over after $ended_ms ms"
((trail >= 20)) || fail "a trail of only $trail pixels"
# A tick a millisecond, with room for a loaded machine's late wakes and the start's own time.
((ended_ms <= trail * 3 / 2 + 300)) || fail "the game took $ended_ms ms for a trail of $trail pixels"
keys Return q
expect_exit 0
