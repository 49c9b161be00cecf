#!/usr/bin/env bash
# Rooms that outlive their server process: two named processes A and B sharing a room secret,
# through HAProxy's shipped configuration where there is one, a room of three orvan-headless
# machines and a watcher on each. The process of the first room is killed with SIGKILL while its
# game runs and started again on its port: the host opens its room again, the guests and the
# watcher take their places back, and every machine of it ends alike, with the recording the
# offline replay draws; the other process's room is untouched. Then the other is told to stop
# (SIGTERM with a drain limit) while a new room plays on it: a new host is refused there, the
# room ends as usual, and the process exits once it has; meanwhile the first is killed again and
# stays away, and every member of its room says the room is lost once its bound
# (--room-back-within) is up.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... ORVAN_HAPROXY_CFG=... rebuilt_rooms.sh
set -euo pipefail
source "$(dirname "$0")/room_lib.sh"

head -c 32 /dev/urandom >room.secret

start_named() {  # NAME PORT [OPTION...]
  local name=$1 port=$2
  shift 2
  "$ORVAN_SERVER" --port "$port" --site "$work" --name "$name" --room-secret-file room.secret \
    "$@" >"server-$name.out" 2>>"server-$name.err" &
  server_pid=$!
  pids+=($!)
  local address
  address=$(first_line "server-$name.out") || fail "server $name gave no address"
  server_url=$address
}

# Waits at most SECONDS for COMMAND... to succeed.
wait_until() {  # SECONDS COMMAND...
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A room on the server at URL: its host, two guests and a watcher by the invite; their pids
# in `machines`.
start_room() {  # PREFIX URL [OPTION...]
  local prefix=$1 at=$2
  shift 2
  timeout 90 "$ORVAN_HEADLESS" "$@" --host "$at" --record "$prefix-host.rec" --png "$prefix-host.png" \
    host.keys >"$prefix-host.out" 2>"$prefix-host.err" &
  machines+=($!)
  pids+=($!)
  local invite
  invite=$(first_line "$prefix-host.out") || fail "$prefix: no invite link"
  for machine in guest2 guest3 watcher; do
    local keys=$machine.keys watch=()
    [ "$machine" = watcher ] && keys=none.keys watch=(--watch)
    timeout 90 "$ORVAN_HEADLESS" "$@" --join "$invite" "${watch[@]}" --record "$prefix-$machine.rec" \
      --png "$prefix-$machine.png" "$keys" >"$prefix-$machine.out" 2>"$prefix-$machine.err" &
    machines+=($!)
    pids+=($!)
  done
}

# The host's line as its game starts.
game_started() {  # PREFIX
  grep -q "Hrajes jako hrac 1" "$1-host.err" 2>/dev/null
}

write_room_keys
declare -A pid_of port_of url_of
for name in A B; do
  start_named "$name" 0
  pid_of[$name]=$server_pid
  url_of[$name]=$server_url
  port=${server_url##*:}
  port_of[$name]=${port%/}
done
# Through HAProxy where there is one, as a site runs it: each room lands where it lands, and the
# members of the room killed find its process by the code again; else straight to A and B.
via=""
if command -v haproxy >/dev/null && command -v openssl >/dev/null; then
  start_haproxy "A=${port_of[A]}" "B=${port_of[B]}"
  url_of[A]=$url
  url_of[B]=$url
  via=" through HAProxy"
fi

machines=()
start_room a "${url_of[A]}"
lost=$(sed -En '1s/.*[?]room=(.).*/\1/p' a-host.out)
kept=$([ "$lost" = A ] && echo B || echo A)
start_room b "${url_of[B]}"
[ "$(sed -En '1s/.*[?]room=(.).*/\1/p' b-host.out)" = "$kept" ] ||
  fail "rooms a and b are on one process"
wait_until 30 game_started a || fail "room a's game never started"
kill -KILL "${pid_of[$lost]}"
wait "${pid_of[$lost]}" 2>/dev/null || true
# An outage of 5 s: HAProxy has marked the process down by then (two failed checks 2 s apart),
# and answers the members' tries 503 until it is back.
sleep 5
start_named "$lost" "${port_of[$lost]}" --metrics-listen 127.0.0.1:0
pid_of[$lost]=$server_pid
for pid in "${machines[@]}"; do wait "$pid" || true; done

grep -q "opened again by its host" "server-$lost.err" || fail "$lost's room was not opened again"
metrics=$(sed -n 2p "server-$lost.out")
curl --silent --fail --max-time 5 "$metrics" >metrics.txt || fail "no metrics at '$metrics'"
grep -qx "orvan_rooms_reopened_total 1" metrics.txt ||
  fail "$lost's metrics at '$metrics' do not count the room opened again"
for machine in guest2 guest3 watcher; do
  grep -qxF "orvan-headless: Spojeni se serverem obnoveno." "a-$machine.err" ||
    fail "a: $machine never took its place back"
done
for machine in host guest2 guest3 watcher; do
  ! grep -q "ztraceno" "a-$machine.err" || fail "a: $machine lost the room"
  ! grep -q "preruseno" "b-$machine.err" || fail "b: $machine was interrupted"
done
check_alike a host guest2 guest3 watcher
check_alike b host guest2 guest3 watcher
! grep -q "opened again" "server-$kept.err" || fail "$kept opened a room again"
echo "a process killed mid-room and started again$via: its room came back, every machine alike"

# The other process drains: a new host is refused there, its room ends as usual, and it exits;
# the one started again is killed again and stays away.
kill -INT "${pid_of[$kept]}"
wait "${pid_of[$kept]}" 2>/dev/null || true
start_named "$kept" 0 --drain-limit 60
draining=$server_pid
machines=()
start_room c "$server_url"
start_room d "http://127.0.0.1:${port_of[$lost]}/" --room-back-within 2000
wait_until 30 game_started c || fail "room c's game never started"
wait_until 30 game_started d || fail "room d's game never started"
kill -KILL "${pid_of[$lost]}"
kill -TERM "$draining"
wait_until 10 grep -q "draining" "server-$kept.err" || fail "$kept never said it drains"
if timeout 30 "$ORVAN_HEADLESS" --host "$server_url" none.keys >refused.out 2>refused.err; then
  fail "a new host was let in on a draining process"
fi
grep -q "server stopping" refused.err || fail "the new host was not told the server stops"
for pid in "${machines[@]}"; do wait "$pid" || true; done
check_alike c host guest2 guest3 watcher
wait_until 20 eval '! kill -0 "$draining" 2>/dev/null' || fail "$kept did not stop once its room ended"
wait "$draining" || fail "$kept ended with status $?"
! grep -q "opened again" "server-$kept.err" || fail "$kept's room was opened again"
echo "a process drained by SIGTERM: its room ended as usual, no new host let in"
for machine in host guest2 guest3 watcher; do
  grep -qF "Spojeni se serverem ztraceno" "d-$machine.err" || fail "d: $machine never lost the room"
  grep -qx "ended: exit 0 at [0-9]* ms" "d-$machine.out" || fail "d: $machine did not end as usual"
done
echo "a process killed and not started again: every member of its room lost it"
