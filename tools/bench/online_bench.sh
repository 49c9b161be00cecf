#!/usr/bin/env bash
# The online benchmark: a room of three orvan-online-bench machines on orvan-server, each in a
# network namespace of its own behind a link of 50 +- 10 ms each way (a round trip of about
# 100 ms to the server), once without loss and twice with 5 % lost each way (over the relay
# alone, and with each machine's UDP path beside it), and once in an asymmetric room (two members
# at 27 +- 22 ms, one at 200 +- 100 ms), whose holds a minute are the figure to watch; where the
# machine has no namespaces, once over loopback instead. Prints the figures and their bounds; report only: a room whose machines
# did not all end alike by the host's Q is reported, its figures left out, and exit 1 is only
# for a program that died by a signal (a crash). Either way the logs are kept, their folder named.
#   online_bench.sh [--quick] BUILD_DIR   (--quick: the asymmetric room plays 4 games, not 10)
set -euo pipefail
asymmetric_games=10
[ "${1-}" != --quick ] || { asymmetric_games=4; shift; }
build=$(cd "${1:-build}" && pwd)
bench="$build/tools/orvan-online-bench"
server_exe="$build/server/orvan-server"
online_tests=$(cd "$(dirname "$0")/../../tests/online" && pwd)
source "$online_tests/delayed_link.sh"
source "$online_tests/room_lib.sh"
exit_steps+=(delayed_link_down)

# Three players at the default speed; each steers with its own block, a key every 250-400 ms
# from 2 s to 9 s of each game (always in play, the guests starting after the host), the host
# leaving each game at 11 s and the room after the last.
readonly game_ms=12000
steering() {  # FROM-MS KEYS...
  local from=$1 keys=("${@:2}") t=2000 i=0
  while [ "$t" -lt 9000 ]; do
    echo "$((from + t)) $(printf '%d' "'${keys[i % ${#keys[@]}]}")"
    t=$((t + 250 + (i * 37) % 150))
    i=$((i + 1))
  done
}
room_keys() {  # GAMES FROM-MS: host.keys, guest2.keys and guest3.keys for GAMES games in a row
  local games=$1 from=$2 g base
  printf '%d 43\n%d 43\n' $((from + 1000)) $((from + 1010)) >host.keys
  : >guest2.keys
  : >guest3.keys
  for ((g = 0; g < games; g++)); do
    base=$((from + g * game_ms))
    printf '%d 115\n%d 32\n' $((base + 1100)) $((base + 1200)) >>host.keys
    steering "$base" 8 6 8 4 >>host.keys
    printf '%d 27\n%d 13\n' $((base + 11000)) $((base + 12000)) >>host.keys
    steering "$base" w d w a >>guest2.keys
    steering "$base" i l i j >>guest3.keys
  done
  echo "$((from + games * game_ms + 1000)) 113" >>host.keys
  # The machines' bound: the room's keys and a minute to spare.
  peer_seconds=$(((from + games * game_ms) / 1000 + 60))
}
room_keys 1 0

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
  run_in 1 timeout "$peer_seconds" "$bench" peer "${path[@]}" --host "$(server_at 1)" host.keys "$name-1.log" "$name-1.rec" \
    >"$name-host.out" &
  local room=($!)
  pids+=($!)
  # The invite's query (the room's code and key), on each guest's own address of the server.
  local invite
  invite=$(first_line "$name-host.out" | sed -n 's|^http://[^?]*?\(room=.*\)$|\1|p')
  for seat in 2 3; do
    run_in "$seat" timeout "$peer_seconds" "$bench" peer "${path[@]}" --join "$(server_at "$seat")?$invite" \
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
# starts the game once all are in, not one catching up on a game begun without it. Holds are
# rare events: several games in a row give a figure a minute that one hold does not swamp.
room_keys "$asymmetric_games" 3000
echo "online bench, asymmetric: seats 1 and 2 at 27 +- 22 ms each way, seat 3 at 200 +- 100 ms," \
  "$asymmetric_games games:"
delayed_link_up 3 27+22,27+22,200+100 0
play asymmetric 55
delayed_link_down
exit "$crashed"
