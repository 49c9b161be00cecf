#!/usr/bin/env bash
# The online benchmark: a room of three orvan-online-bench machines on orvan-server, each in a
# network namespace of its own behind a link of 50 +- 10 ms each way (a round trip of about
# 100 ms to the server), once without loss and twice with 5 % lost each way (over the relay
# alone, and with each machine's UDP path beside it), and once in an asymmetric room (two members
# at 27 +- 22 ms, one at 200 +- 100 ms), whose holds a minute are the figure to watch; where the
# machine has no namespaces, once over loopback instead. Prints the figures and their bounds; report only: a room whose machines
# did not all end alike by the host's Q is reported, its figures left out, and exit 1 is only
# for a program that died by a signal (a crash). Either way the logs are kept, their folder named.
#   online_bench.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
bench="$build/tools/orvan-online-bench"
server_exe="$build/server/orvan-server"
online_tests=$(cd "$(dirname "$0")/../../tests/online" && pwd)
source "$online_tests/delayed_link.sh"
source "$online_tests/room_lib.sh"
exit_steps+=(delayed_link_down)

# Three players at the default speed; each steers with its own block, a key every 250-400 ms
# from 2 s on (always in play, the guests starting after the host), the host leaving at 11 s.
steering() {  # KEYS...
  local keys=("$@") t=2000 i=0
  while [ "$t" -lt 9000 ]; do
    echo "$t $(printf '%d' "'${keys[i % ${#keys[@]}]}")"
    t=$((t + 250 + (i * 37) % 150))
    i=$((i + 1))
  done
}
{
  printf '1000 43\n1010 43\n1100 115\n1200 32\n'
  steering 8 6 8 4
  printf '11000 27\n12000 13\n13000 113\n'
} >host.keys
steering w d w a >guest2.keys
steering i l i j >guest3.keys

run_in() {  # PEER CMD...: in the peer's namespace where there is one
  local peer=$1
  shift
  if [ -n "$dl_dir" ]; then in_peer "$peer" "$@"; else "$@"; fi
}

play() {  # NAME ROUND-TRIP-MS [--no-udp]
  local name=$1 round_trip=$2 path=("${@:3}")
  if [ -n "$dl_dir" ]; then
    in_server "$server_exe" --listen 0.0.0.0 --port 0 --site "$work" >"$name-server.out" \
      2>/dev/null &
  else
    "$server_exe" --port 0 --site "$work" >"$name-server.out" 2>/dev/null &
  fi
  local server=$!
  pids+=($!)
  local port
  port=$(first_line "$name-server.out" | sed -n 's|^http://[^/]*:\([0-9]*\)/$|\1|p')
  server_at() { if [ -n "$dl_dir" ]; then echo "http://10.201.$1.1:$port/"; else echo "http://127.0.0.1:$port/"; fi; }
  run_in 1 timeout 60 "$bench" peer "${path[@]}" --host "$(server_at 1)" host.keys "$name-1.log" "$name-1.rec" \
    >"$name-host.out" &
  local room=($!)
  pids+=($!)
  local code
  code=$(first_line "$name-host.out" | sed -n 's|.*?room=\([A-Z0-9]*\)$|\1|p')
  for seat in 2 3; do
    run_in "$seat" timeout 60 "$bench" peer "${path[@]}" --join "$(server_at "$seat")?room=$code" \
      "guest$seat.keys" "$name-$seat.log" "$name-$seat.rec" &
    room+=($!)
    pids+=($!)
  done
  local seat=1 pid code amiss=0
  for pid in "${room[@]}"; do
    code=0
    wait "$pid" || code=$?
    ((code == 0)) || { amiss=1; problem "$name: machine $seat ($( ((seat == 1)) && echo host || echo guest)) ended with exit $code"; }
    seat=$((seat + 1))
  done
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" || true
  ((amiss == 0)) || { echo "online bench: $name: not all machines ended by the host's Q, no figures"; return 0; }
  cmp -s "$name-1.rec" "$name-2.rec" && cmp -s "$name-1.rec" "$name-3.rec" ||
    { problem "$name: the machines' recordings differ, no figures"; return 0; }
  code=0
  "$bench" report "$round_trip" "$name-1" "$name-2" "$name-3" || code=$?
  ((code == 0)) || problem "$name: the report ended with exit $code"
}

# A room that did not play as it should: said at once, the logs kept at the end. Exit codes past
# 128 are deaths by a signal other than timeout's (which gives 124): those fail the run.
crashed=0
problem() {  # WHAT
  echo "online bench: $1"
  if [[ $1 =~ exit\ ([0-9]+)$ ]] && ((BASH_REMATCH[1] > 128)); then
    echo "online bench: that is signal $((BASH_REMATCH[1] - 128)), a crash: the run fails"
    crashed=1
  fi
  [[ " ${exit_steps[*]} " == *" keep_logs "* ]] || exit_steps=(keep_logs "${exit_steps[@]}")
}
keep_logs() {
  local kept
  kept=$(mktemp -d "${TMPDIR:-/tmp}/orvan-online-bench.XXXXXX")
  cp -a "$work/." "$kept/"
  echo "online bench: logs kept in $kept"
}

if why=$(delayed_link_missing); then
  echo "online bench over loopback ($why, so no delayed link):"
  play loopback 0
  exit "$crashed"
fi
# Each machine with its UDP path beside the relay, and at loss over the relay alone (--no-udp)
# too, to compare.
for run in "0 udp-paths" "5 relay-alone --no-udp" "5 udp-paths"; do
  read -r loss path option <<<"$run"
  echo "online bench, links of 50 +- 10 ms each way, $loss % lost each way, ${path/-/ }:"
  delayed_link_up 3 50+10 "$loss"
  play "loss$loss-$path" 100 $option
  delayed_link_down
done
# One member far slower than the others: the fast ones must slow towards it, not stop for it.
# Its way into the room takes a second or two more, so every key comes 3 s later: the host
# starts the game once all are in, not one catching up on a game begun without it.
for keys in host.keys guest2.keys guest3.keys; do
  awk '{ print $1 + 3000, $2 }' "$keys" >"$keys.later" && mv "$keys.later" "$keys"
done
echo "online bench, asymmetric: seats 1 and 2 at 27 +- 22 ms each way, seat 3 at 200 +- 100 ms:"
delayed_link_up 3 27+22,27+22,200+100 0
play asymmetric 55
delayed_link_down
exit "$crashed"
