#!/usr/bin/env bash
# A room of two members on orvan-server over loopback whose host sets three players: the
# computer plays seat 3 on both machines, which end on the same screen and recording, and that
# recording replays offline, with no computer player, to that screen; with the host's
# --empty-seats none the game has two players instead. Every wait is bounded.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... empty_seats_room.sh
set -euo pipefail
source "$(dirname "$0")/room_lib.sh"

start_server
write_room_keys

play_room() {  # NAME-PREFIX EMPTY-SEATS
  local prefix=$1
  timeout 60 "$ORVAN_HEADLESS" --host "$url" --empty-seats "$2" --record "$prefix-host.rec" \
    --png "$prefix-host.png" --state "$prefix-host.json" host.keys >"$prefix-host.out" \
    2>"$prefix-host.err" &
  local room=($!)
  pids+=($!)
  local invite
  invite=$(first_line "$prefix-host.out") || fail "$prefix: no invite link"
  timeout 60 "$ORVAN_HEADLESS" --join "$invite" --record "$prefix-guest2.rec" \
    --png "$prefix-guest2.png" guest2.keys >"$prefix-guest2.out" 2>"$prefix-guest2.err" &
  room+=($!)
  pids+=($!)
  for pid in "${room[@]}"; do wait "$pid" || true; done
}

play_room hard hard
check_alike hard host guest2
grep -q '"PlayerCount":3' hard-host.json || fail "hard: not a game of three"
[ "$(player3_turns hard-host.rec)" -ge 3 ] || fail "hard: the computer never steered player 3"

play_room none none
check_alike none host guest2
grep -q '"PlayerCount":2' none-host.json || fail "none: not a game of the two seats held"
[ "$(player3_turns none-host.rec)" -eq 0 ] || fail "none: player 3 steered"
echo "a room of two with three players: the computer's seat 3 alike everywhere; none: two players"
