#!/usr/bin/env bash
# A room's recording in the window is written as its keys become final: a host window killed
# mid-game (SIGKILL, nothing of it runs after) leaves a recording that replays as a cut one
# does, to its last key, exit 3. Its keys are the first keys of the recording the guest
# (`orvan-headless --join`) writes of the same game, under the same seed; and the same for a
# guest window (its seed from the headless host) killed mid-game.
#   ORVAN_SERVER=... (and window_lib.sh's programs) online_recording_killed.sh
source "$(dirname "$0")/window_lib.sh"
STATUS_ROWS=12  # the room's line under the window's screen

start_display
start_room_server
mkdir -p "$XDG_CONFIG_HOME/orvan"
echo "$SERVER_URL" >"$XDG_CONFIG_HOME/orvan/server"

start_game --host --record "$WORK/window.rec"
wait_for 20 test -s "$WORK/game.out" || fail "no invite link: $(cat "$WORK/game.err")"
invite=$(head -n1 "$WORK/game.out")

start_slow_two_player_game
printf '800 119\n' >"$WORK/guest.keys"
timeout 60 "$ORVAN_HEADLESS" --join "$invite" --record "$WORK/guest.rec" \
  "$WORK/guest.keys" >"$WORK/guest.out" 2>"$WORK/guest.err" &
GUEST_PID=$!
keys KP_Down

# The host's turn (keypad 2 types '2') and the guest's W, final once both machines have
# confirmed them, are in the file while the game still runs.
in_file() { grep -q " 50$" "$WORK/window.rec" && grep -q " 119$" "$WORK/window.rec"; }
wait_for 30 in_file || fail "the game's keys are not in the recording while it runs: $(cat "$WORK/window.rec")"
game_running || fail "the window ended before it was killed: $(cat "$WORK/game.err")"
kill -KILL "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
! grep -q ' end$' "$WORK/window.rec" || fail "a killed window's recording has an end line"

code=0
"$ORVAN_HEADLESS" --png "$WORK/cut.png" "$WORK/window.rec" >"$WORK/cut.out" 2>"$WORK/cut.err" || code=$?
((code == 3)) || fail "the killed window's recording: exit $code, expected 3: $(cat "$WORK/cut.err")"
last_ms=$(grep -E '^[0-9]+ [0-9]' "$WORK/window.rec" | tail -n1 | cut -d' ' -f1)
[[ $(tail -n1 "$WORK/cut.out") == "stopped: recording cut off at $last_ms ms" ]] ||
  fail "the replay stops with '$(tail -n1 "$WORK/cut.out")', not at its last key, $last_ms ms"

# The guest sees the host go and ends with the room's whole recording of the same game. The game
# plays on without the host to its result, at the slow game's pace: the bound is its own limit.
wait_for 60 eval '! kill -0 "$GUEST_PID" 2>/dev/null' || fail "the guest did not end when the host went"
wait "$GUEST_PID" 2>/dev/null || true
GUEST_PID=""
[[ -s $WORK/guest.rec ]] || fail "the guest left no recording: $(cat "$WORK/guest.err")"
header() { grep -vE '^[0-9]' "$1"; }
[[ $(header "$WORK/window.rec") == "$(header "$WORK/guest.rec")" ]] ||
  fail "the recordings' headers (seed) differ"
key_lines() { grep -E '^[0-9]+ [0-9]|^[0-9]+ break$' "$1"; }
count=$(key_lines "$WORK/window.rec" | wc -l)
[[ $(key_lines "$WORK/window.rec") == "$(key_lines "$WORK/guest.rec" | head -n "$count")" ]] ||
  fail "the killed window's keys are not the first keys of the guest's recording"

# A guest window learns the seed from the host: its recording, made again with the host's seed
# once it comes, holds the same keys as the headless host's, up to where the window was killed.
{
  echo "300 43"
  for ((i = 1; i <= 40; ++i)); do echo "$((300 + i)) 47"; done
  echo "5000 115"
  echo "5100 32"
  echo "20000 27"
  echo "21000 13"
  echo "22000 113"
} >"$WORK/host.keys"
timeout 60 "$ORVAN_HEADLESS" --host "$(cat "$XDG_CONFIG_HOME/orvan/server")" --record "$WORK/host.rec" \
  "$WORK/host.keys" >"$WORK/host.out" 2>"$WORK/host.err" &
GUEST_PID=$!
wait_for 20 test -s "$WORK/host.out" || fail "the headless host gave no invite: $(cat "$WORK/host.err")"
start_game --join "$(head -n1 "$WORK/host.out")" --record "$WORK/joined.rec"
wait_for 30 moving || fail "the guest's window shows no game"
keys w
wait_for 30 grep -q " 119$" "$WORK/joined.rec" ||
  fail "the guest window's key is not in its recording while the game runs: $(cat "$WORK/joined.rec")"
kill -KILL "$GAME_PID"
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
code=0
"$ORVAN_HEADLESS" "$WORK/joined.rec" >"$WORK/joined.out" 2>&1 || code=$?
((code == 3)) || fail "the killed guest window's recording: exit $code, expected 3: $(cat "$WORK/joined.out")"
wait "$GUEST_PID" 2>/dev/null || true
GUEST_PID=""
[[ -s $WORK/host.rec ]] || fail "the headless host left no recording: $(cat "$WORK/host.err")"
[[ $(header "$WORK/joined.rec") == "$(header "$WORK/host.rec")" ]] ||
  fail "the guest window's recording names another seed than the host's"
count=$(key_lines "$WORK/joined.rec" | wc -l)
[[ $(key_lines "$WORK/joined.rec") == "$(key_lines "$WORK/host.rec" | head -n "$count")" ]] ||
  fail "the killed guest window's keys are not the first keys of the host's recording"
echo "a killed window's recording, host's or guest's, replays to its last key, the room's game alike"
