#!/usr/bin/env bash
# Whole games on orvan-server over loopback sockets, with orvan-headless peers typing scripted
# keys in real time: every machine that stays ends on the same screen and writes the same
# recording, which replays offline to that screen; a watcher who comes in late ends there too;
# a guest killed mid-game is dropped and the others still end alike; a new member that takes
# its seat once given up, and a watcher that comes back, end alike too; a guest with --stats
# says its network figures. Every wait is bounded.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... loopback_room.sh
set -euo pipefail
source "$(dirname "$0")/room_lib.sh"

start_server

write_room_keys

# Waits at most SECONDS (20) for a line with TEXT in FILE.
wait_for_line() {  # FILE TEXT [SECONDS]
  for _ in $(seq "$((${3:-20} * 10))"); do
    grep -qF "$2" "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Kills a machine started under `timeout`: the program itself, which a SIGKILL to its timeout
# would leave running on its own.
kill_machine() {  # TIMEOUT-PID
  pkill -KILL -P "$1" 2>/dev/null || true
  kill -KILL "$1" 2>/dev/null || true
}

play_room() {  # NAME-PREFIX killed|replaced|none
  local prefix=$1 kill3=$2
  timeout 60 "$ORVAN_HEADLESS" --host "$url" --record "$prefix-host.rec" --png "$prefix-host.png" \
    host.keys >"$prefix-host.out" 2>"$prefix-host.err" &
  local room=($!)
  pids+=($!)
  local invite
  invite=$(first_line "$prefix-host.out") || fail "$prefix: no invite link"
  [[ "$invite" =~ ^"${url}?room="[A-Z0-9]{6}"&key="[0-9a-f]{32}$ ]] ||
    fail "$prefix: invite '$invite' is not ${url}?room=CODE&key=KEY"
  local guests=()
  for seat in 2 3; do
    timeout 60 "$ORVAN_HEADLESS" --join "$invite" --stats --record "$prefix-guest$seat.rec" \
      --png "$prefix-guest$seat.png" "guest$seat.keys" >"$prefix-guest$seat.out" \
      2>"$prefix-guest$seat.err" &
    guests+=($!)
    room+=($!)
    pids+=($!)
  done
  if [ "$kill3" != none ]; then
    sleep 3.5  # any moment will do: the others must end alike whenever it goes
    kill_machine "${guests[1]}"
  fi
  if [ "$kill3" = replaced ]; then
    # Once the server has given its seat up, a new member takes it (the next free seat) and
    # replays the whole log, the first one's keys included; a watcher killed comes back too.
    timeout 60 "$ORVAN_HEADLESS" --join "$invite" --watch --record "$prefix-watcher.rec" \
      --png "$prefix-watcher.png" none.keys >"$prefix-watcher.out" 2>"$prefix-watcher.err" &
    local watcher=$!
    pids+=($!)
    wait_for_line "$prefix-watcher.err" " odpojen." || fail "$prefix: the seat never given up"
    kill_machine "$watcher"
    for machine in guest3b watcher2; do
      local watch=()
      [ "$machine" = watcher2 ] && watch=(--watch)
      timeout 60 "$ORVAN_HEADLESS" --join "$invite" "${watch[@]}" --record "$prefix-$machine.rec" \
        --png "$prefix-$machine.png" guest3.keys >"$prefix-$machine.out" \
        2>"$prefix-$machine.err" &
      room+=($!)
      pids+=($!)
    done
  elif [ "$kill3" = none ]; then
    sleep 3  # a watcher coming in mid-game; any moment would do
    timeout 60 "$ORVAN_HEADLESS" --join "$invite" --watch --record "$prefix-watcher.rec" \
      --png "$prefix-watcher.png" none.keys >"$prefix-watcher.out" 2>"$prefix-watcher.err" &
    room+=($!)
    pids+=($!)
  fi
  for pid in "${room[@]}"; do wait "$pid" || true; done
}

play_room all none
check_alike all host guest2 guest3 watcher
# A guest's network figures each second, the host's among them, and over the whole game.
grep -Eq '^orvan-headless: stats at [0-9]+\.[0-9] s: seat 1 round trip [0-9.]+ ms, ' all-guest2.err ||
  fail "no network figures each second in all-guest2.err"
grep -Eq '^orvan-headless: stats over [0-9.]+ s: .* a second: [0-9.]+ goings back, [0-9.]+ ticks played again, [0-9]+ bytes sent, [1-9][0-9]* received$' \
  all-guest2.err || fail "no network figures over the game in all-guest2.err"
play_room killed killed
check_alike killed host guest2
play_room replaced replaced
check_alike replaced host guest2 guest3b watcher2
echo "rooms of three over loopback: every machine alike, the recording replayed offline alike"
