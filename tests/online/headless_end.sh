#!/usr/bin/env bash
# A headless host ends in a room by the rules it ends by offline, and its guests with it: its
# script run out at a wait for a key (the result), --until, and SIGTERM, which still writes its
# screen, state and recording. Every wait is bounded.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... headless_end.sh
set -euo pipefail
source "$(dirname "$0")/room_lib.sh"

start_server

write_room_keys
grep -v -e ' 13$' -e ' 113$' host.keys >to-result.keys  # stops at the result, Enter never typed
{ cat to-result.keys; echo "60000 13"; } >long.keys       # a key far off: it waits for it

# Starts a host with SCRIPT and OPTIONS as NAME, and a guest beside it; waits for both.
room() {  # NAME SCRIPT [OPTIONS...]
  local name=$1 script=$2
  shift 2
  timeout 40 "$ORVAN_HEADLESS" --host "$url" --record "$name-host.rec" --png "$name-host.png" \
    --state "$name-host.json" "$@" "$script" >"$name-host.out" 2>"$name-host.err" &
  host=$!
  pids+=($!)
  local invite
  invite=$(first_line "$name-host.out") || fail "$name: no invite link"
  timeout 40 "$ORVAN_HEADLESS" --join "$invite" --png "$name-guest.png" guest2.keys \
    >"$name-guest.out" 2>"$name-guest.err" &
  guest=$!
  pids+=($!)
}

# NAME's host ended with LAST-LINE, its guest told the host has gone; neither by the timeout.
# Its recording ends at an `end` line and replays offline to the host's screen.
check_ended() {  # NAME LAST-LINE-PATTERN
  local name=$1 status=0
  wait "$host" || status=$?
  [ "$status" -ne 124 ] || fail "$1: the host never ended"
  status=0
  wait "$guest" || status=$?
  [ "$status" -ne 124 ] || fail "$1: the guest never ended"
  grep -Eqx "$2" "$name-host.out" || fail "$name: the host did not end by '$2'"
  grep -qF "Hostitel odesel" "$name-guest.err" || fail "$name: the guest was not told"
  tail -n 1 "$name-host.rec" | grep -Eqx '[0-9]+ end' || fail "$name: no end line in the recording"
  [ -s "$name-host.json" ] || fail "$name: no state written"
  "$ORVAN_HEADLESS" "$name-host.rec" --png "$name-offline.png" >"$name-offline.out" ||
    fail "$name: the recording did not replay"
  cmp -s "$name-host.png" "$name-offline.png" || fail "$name: the recording replays to another screen"
}

room result to-result.keys
check_ended result 'stopped: waiting for a key at [0-9]+ ms'
room until host.keys --until 5000
check_ended until 'stopped: time limit at [0-9]+ ms'

room signal long.keys
# Any moment will do; once the game has started, there is a game to keep.
for _ in $(seq 300); do grep -qF "Hrajes jako" signal-guest.err && break; sleep 0.1; done
kill -TERM "$host"  # timeout hands it on to the runner
check_ended signal 'stopped: signal at [0-9]+ ms'
echo "a headless host ends at its script's end, at --until and on SIGTERM; its guest with it"
