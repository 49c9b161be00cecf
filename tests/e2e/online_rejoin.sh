#!/usr/bin/env bash
# A window in a room whose connection to the server breaks mid-game: it reaches orvan-server
# through a socat forwarder, which the test kills (no WebSocket close reaches either end) and
# starts again on the same port. The window says in its title that it is connected again, the
# keys typed in it then still steer its worm, and it ends by the host's Q with the host's
# recording, which replays headless.
#   ORVAN_SERVER=... (and window_lib.sh's programs) online_rejoin.sh
source "$(dirname "$0")/window_lib.sh"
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
timeout 60 "$ORVAN_HEADLESS" "${relay_headless[@]}" --host "$SERVER_URL" --record "$WORK/host.rec" \
  "$WORK/host.keys" >"$WORK/host.out" 2>"$WORK/host.err" &
GUEST_PID=$!
wait_for 20 test -s "$WORK/host.out" || fail "the headless host gave no invite: $(cat "$WORK/host.err")"
code=$(head -n1 "$WORK/host.out")
code=${code##*room=}

start_forwarder "$server_port" "$WORK/forward-1.log" || fail "no forwarder: $(cat "$WORK/forward-1.log")"
start_game "${relay[@]}" --join "http://127.0.0.1:$FORWARD_PORT/?room=$code" --record "$WORK/window.rec"
title_says() { [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - hrac 2, mistnost $code$1" ]]; }
# Its place, and once its game runs what it plays as after it.
title_says_seat() { [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - hrac 2, mistnost $code"* ]]; }
wait_for 20 title_says_seat || fail "the guest's title is '$(xdotool getwindowname "$WINDOW")'"
moving() {
  screenshot "$WORK/a.png" && sleep 0.1 && screenshot "$WORK/b.png" &&
    [[ $(differing_pixels "$WORK/a.png" "$WORK/b.png") != 0 ]]
}
wait_for 20 moving || fail "the guest's window shows no game"

break_forwarder
start_forwarder "$server_port" "$WORK/forward-2.log" || fail "no forwarder: $(cat "$WORK/forward-2.log")"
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
echo "a window whose server connection broke mid-game connected again and ended with the room"
