#!/usr/bin/env bash
# A window in a room whose connection to the server breaks mid-game: it reaches orvan-server
# through a socat forwarder, which the test kills (no WebSocket close reaches either end) and
# starts again on the same port. The window says in its title that it is connected again, the
# keys typed in it then still steer its worm, and it ends by the host's Q with the host's
# recording, which replays headless. A window whose forwarder is then gone for good stops where
# every machine was sure of the game and keeps that screen, with why on its line under the
# screen, until a key.
#   ORVAN_SERVER=... (and window_lib.sh's programs) online_rejoin.sh
source "$(dirname "$0")/window_lib.sh"
STATUS_ROWS=12  # the room's line under the window's screen
source "$(dirname "$0")/../online/forwarder_lib.sh"
trap 'break_forwarder; cleanup' EXIT
command -v socat >/dev/null || fail "socat is needed for the forwarder"

start_display
start_room_server
server_port=${SERVER_URL##*:}
server_port=${server_port%/}

# Both on the relay alone where they could take a UDP path as well: the window's link is then
# reliable until the break, and its keys reach the host only if it sends again what was lost.
relay=()
[[ "$("$ORVAN" --help)" == *--no-udp* ]] && relay=(--no-udp)
relay_headless=()
[[ "$("$ORVAN_HEADLESS" --help)" == *--no-udp* ]] && relay_headless=(--no-udp)

# The host plays two players at TickDelay 70 from 5 s, so a game runs for seconds with no key,
# and ends it at 12 s, then the room at 14 s.
{
  echo "300 43"
  for ((i = 1; i <= SLOWER_TO_70; ++i)); do echo "$((300 + i)) 47"; done
  echo "5000 115"
  echo "5100 32"
  echo "12000 27"
  echo "13000 13"
  echo "14000 113"
} >"$WORK/host.keys"
# A headless host typing $WORK/NAME.keys, recording to $WORK/NAME.rec, and the window joining
# its room through a new forwarder (logged to $WORK/forward-NAME.log), recording to RECORDING;
# the room's code in `code`.
host_and_join() {  # NAME RECORDING
  timeout 120 "$ORVAN_HEADLESS" "${relay_headless[@]}" --host "$SERVER_URL" --record "$WORK/$1.rec" \
    "$WORK/$1.keys" >"$WORK/$1.out" 2>"$WORK/$1.err" &
  GUEST_PID=$!
  wait_for 20 test -s "$WORK/$1.out" || fail "the headless host gave no invite: $(cat "$WORK/$1.err")"
  invite=$(head -n1 "$WORK/$1.out")
  code=${invite#*room=}
  code=${code%%&*}
  start_forwarder "$server_port" "$WORK/forward-$1.log" ||
    fail "no forwarder: $(cat "$WORK/forward-$1.log")"
  start_game "${relay[@]}" --join "http://127.0.0.1:$FORWARD_PORT/${invite##*/}" --record "$2"
  wait_for 20 title_says_seat || fail "the guest's title is '$(xdotool getwindowname "$WINDOW")'"
}
title_says() { [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - hrac 2, mistnost $code$1" ]]; }
# Its place, and once its game runs what it plays as after it.
title_says_seat() { [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - hrac 2, mistnost $code"* ]]; }
host_and_join host "$WORK/window.rec"
moving() {
  screenshot "$WORK/a.png" && sleep 0.1 && screenshot "$WORK/b.png" &&
    [[ $(differing_pixels "$WORK/a.png" "$WORK/b.png") != 0 ]]
}
wait_for 20 moving || fail "the guest's window shows no game"

break_forwarder
start_forwarder "$server_port" "$WORK/forward-again.log" || fail "no forwarder: $(cat "$WORK/forward-again.log")"
wait_for 20 title_says " - Spojeni se serverem obnoveno." ||
  fail "the window was not connected again: '$(xdotool getwindowname "$WINDOW")'"
keys w
keys a
expect_exit 0
expect_member_done "the headless host" "$WORK/host.err"
grep -q ' 119$' "$WORK/host.rec" && grep -q ' 97$' "$WORK/host.rec" ||
  fail "the window's keys after the break never reached the host's game"
cmp -s "$WORK/host.rec" "$WORK/window.rec" || fail "the window's and the host's recordings differ"
"$ORVAN_HEADLESS" "$WORK/host.rec" >/dev/null || fail "the host's recording did not replay"

# The server lost for good: the room ends where every machine was sure of the game; the window
# keeps that screen, as orvan-headless draws it from the window's recording replayed to its end
# (a cut, status 3, when that was in play), and says why, until a key.
shows_recording_end() {  # RECORDING NAME
  local status=0
  "$ORVAN_HEADLESS" "$1" --png "$WORK/$2.expected.png" >"$WORK/$2.stop" || status=$?
  [[ $status == 0 || $status == 3 ]] && screenshot "$WORK/$2.png" &&
    [[ $(differing_pixels "$WORK/$2.expected.png" "$WORK/$2.png") == 0 ]]
}
{
  echo "300 43"
  for ((i = 1; i <= SLOWER_TO_70; ++i)); do echo "$((300 + i)) 47"; done
  echo "5000 115"
  echo "5100 32"
  echo "100000 27"
} >"$WORK/long.keys"
host_and_join long "$WORK/lost.rec"
wait_for 20 moving || fail "the second room's game never ran in the window"
break_forwarder
wait_for 60 title_says " - Spojeni se serverem ztraceno: hra skoncila." ||
  fail "the window did not end the room: '$(xdotool getwindowname "$WINDOW")' $(cat "$WORK/game.err")"
game_running || fail "the window closed itself when the server was lost: $(cat "$WORK/game.err")"
wait_for 20 eval 'tail -n1 "$WORK/lost.rec" | grep -q " end$"' || fail "the window's recording has no end"
wait_for 20 shows_recording_end "$WORK/lost.rec" lost ||
  fail "the window does not keep its last screen: $(cat "$WORK/lost.stop")"
(($(lit_pixels "$WORK/lost.status.png") > 0)) || fail "nothing is written under the window's screen"
keys space
expect_exit 0
echo "a window whose server connection broke mid-game connected again and ended with the room; one that lost the server kept the last screen all were sure of"
