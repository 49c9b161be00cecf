#!/usr/bin/env bash
# Whole games of three orvan-headless peers on orvan-server, each peer in a network namespace of
# its own whose link to the server's is delayed 50 +- 10 ms each way (a round trip of about
# 100 ms to the server, 200 from peer to peer through the relay), once without loss and once
# with 5 % of the packets lost each way, the peers' progress over their UDP paths beside the
# relay, and at loss once more over the relay alone (--no-udp): every peer ends on the same
# screen and writes the same recording, which replays offline to that screen, and the guests'
# turns are in it; a room of two whose host set three players ends alike too, the computer
# steering player 3 on both machines as they go back for late keys. Skips (77)
# where the machine has no namespaces or tools for it. Every wait is bounded.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... delayed_room.sh
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/delayed_room_lib.sh"

write_room_keys
guests=(2 3)

play_room() {  # NAME-PREFIX LOSS-PERCENT [RUNNER-OPTION...]
  local prefix=$1 loss=$2 options=("${@:3}")
  delayed_link_up 3 50+10 "$loss"
  in_server "$ORVAN_SERVER" --listen 0.0.0.0 --port 0 --site "$work" >"$prefix-server.out" \
    2>"$prefix-server.err" &
  local server=$!
  pids+=($!)
  local address port
  address=$(first_line "$prefix-server.out") || fail "$prefix: the server gave no address"
  port=$(sed -n 's|^http://[^/]*:\([0-9]*\)/$|\1|p' <<<"$address")
  [ -n "$port" ] || fail "$prefix: no port in the server's address '$address'"
  # What reaches the server's port over UDP, counted before any loss.
  in_server nft -f - <<EOF
table inet orvdl_udp {
  chain in { type filter hook input priority -10; iifname != "lo" udp dport $port counter; }
}
EOF
  in_peer 1 timeout 90 "$ORVAN_HEADLESS" "${options[@]}" --host "http://10.201.1.1:$port/" \
    --seed 77 \
    --record "$prefix-host.rec" --png "$prefix-host.png" host.keys >"$prefix-host.out" \
    2>"$prefix-host.err" &
  local room=($!)
  pids+=($!)
  local invite query
  invite=$(first_line "$prefix-host.out") || fail "$prefix: no invite link"
  query=$(sed -n 's|^http://10\.201\.1\.1:[0-9]*/\(?room=[A-Z0-9]*&key=[0-9a-f]*\)$|\1|p' <<<"$invite")
  [ -n "$query" ] || fail "$prefix: invite '$invite' is not the host's URL?room=CODE&key=KEY"
  for seat in "${guests[@]}"; do
    # Each guest reaches the server by its own link's address.
    in_peer "$seat" timeout 90 "$ORVAN_HEADLESS" "${options[@]}" \
      --join "http://10.201.$seat.1:$port/$query" \
      --record "$prefix-guest$seat.rec" --png "$prefix-guest$seat.png" "guest$seat.keys" \
      >"$prefix-guest$seat.out" 2>"$prefix-guest$seat.err" &
    room+=($!)
    pids+=($!)
  done
  for pid in "${room[@]}"; do wait "$pid" || true; done
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" || true
  udp_packets=$(in_server nft list chain inet orvdl_udp in |
    sed -n 's/.*counter packets \([0-9]*\).*/\1/p')
  delayed_link_down
}

# Every peer's progress went over its UDP path: far more packets than ENet's own handshakes and
# pings (two a second a peer) would be. Or none at all, where the peers were told --no-udp.
check_udp() {  # NAME-PREFIX used|unused
  local prefix=$1 expected=$2 seconds
  seconds=$(($(tail -1 "$prefix-host.rec" | cut -d' ' -f1) / 1000 + 1))
  if [ "$expected" = unused ]; then
    [ "$udp_packets" -eq 0 ] || fail "$prefix: $udp_packets UDP packets came with --no-udp"
  elif [ "$udp_packets" -lt $((seconds * 3 * 8)) ]; then
    fail "$prefix: only $udp_packets UDP packets in a game of about $seconds s"
  fi
  echo "$prefix: $udp_packets UDP packets in a game of about $seconds s"
}

# Each guest's first turns, typed in its own player's block, reached every machine's game. Over
# the lossless link only: a lost handshake packet can keep a guest out a second or three, and its
# turns, timed from its start, then come after a worm's crash has ended the game (how long a
# game lasts is the links' doing too). The lossy room is held to one game on every machine above.
check_guests_steered() {  # NAME-PREFIX
  local prefix=$1
  for key in 119 97 105 106; do
    grep -q " $key$" "$prefix-host.rec" || fail "$prefix: a guest's key $key never reached the game"
  done
}

play_room delayed 0
check_alike delayed host guest2 guest3
check_guests_steered delayed
check_udp delayed used
play_room lossy 5
check_alike lossy host guest2 guest3
check_udp lossy used
play_room relayed 5 --no-udp
check_alike relayed host guest2 guest3
check_udp relayed unused
guests=(2)
play_room two 5 --stats
check_alike two host guest2
[ "$(player3_turns two-host.rec)" -ge 3 ] || fail "two: the computer never steered player 3"
backs=$(sed -n 's/^orvan-headless: stats over .* a second: \([0-9.]*\) goings back.*/\1/p' \
  two-host.err two-guest2.err | sort -g | tail -n 1)
awk -v n="${backs:-0}" 'BEGIN { exit !(n > 0) }' || fail "two: no machine went back"
echo "rooms of three over links of 50 +- 10 ms each way, lossless and 5 % lost, with UDP paths" \
  "and over the relay alone: every machine alike; a room of two, the computer in seat 3," \
  "alike too (going back $backs times a second)"
