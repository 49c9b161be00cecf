#!/usr/bin/env bash
# A guest whose link drops for 5 s mid-game, the server running on: three orvan-headless peers
# on orvan-server, each in a network namespace of its own behind a link of 30 +- 10 ms each way
# with 3 % lost, and an nftables rule in the server's namespace that drops everything on guest
# 2's link for 5 s. The others are told it left once the server's silence limit is up and play
# on; the guest's connection is mended, it takes its seat back, the others are told it arrived,
# it catches up from the room's log, and every machine ends on the same screen and recording,
# which replays offline to that screen. (That its keys count again, and that those typed while
# away never do, the room simulation shows: here the game may end while it is away.) Skips (77)
# where the machine has no namespaces or tools for it. Every wait is bounded.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... drop_room.sh
set -euo pipefail
source "$(cd "$(dirname "$0")" && pwd)/delayed_room_lib.sh"

# At the default speed (a tick 30 ms); the host leaves it as in the other rooms (Esc if it
# still runs, Enter after a result, Q), late: the guest's TCP may learn of the server's end of its
# connection only at its next retransmission after the cut, several seconds on.
{
  echo "2000 43"
  echo "2010 43"
  echo "2500 115"
  echo "2600 32"
  for t in 3000 3400 3800; do echo "$t 56"; done
  echo "27000 27"
  echo "28000 13"
  echo "29000 113"
} >host.keys
printf '3100 119\n3500 97\n13000 100\n13500 119\n' >guest2.keys
printf '3200 105\n3600 106\n4000 109\n4400 108\n' >guest3.keys

delayed_link_up 3 30+10 3
in_server "$ORVAN_SERVER" --listen 0.0.0.0 --port 0 --site "$work" >server.out 2>server.err &
server=$!
pids+=($!)
address=$(first_line server.out) || fail "the server gave no address"
port=$(sed -n 's|^http://[^/]*:\([0-9]*\)/$|\1|p' <<<"$address")
[ -n "$port" ] || fail "no port in the server's address '$address'"
in_peer 1 timeout 90 "$ORVAN_HEADLESS" --host "http://10.201.1.1:$port/" --seed 77 \
  --record drop-host.rec --png drop-host.png host.keys >drop-host.out 2>drop-host.err &
room=($!)
pids+=($!)
invite=$(first_line drop-host.out) || fail "no invite link"
query=$(sed -n 's|^http://10\.201\.1\.1:[0-9]*/\(?room=[A-Z0-9]*&key=[0-9a-f]*\)$|\1|p' <<<"$invite")
[ -n "$query" ] || fail "invite '$invite' is not the host's URL?room=CODE&key=KEY"
# Guest 2 first, seated before guest 3 starts: over a lossy link the seats need not follow the
# order the guests started in, and the cut is for seat 2's link.
start_guest() {  # SEAT
  in_peer "$1" timeout 90 "$ORVAN_HEADLESS" --join "http://10.201.$1.1:$port/$query" \
    --record "drop-guest$1.rec" --png "drop-guest$1.png" "guest$1.keys" \
    >"drop-guest$1.out" 2>"drop-guest$1.err" &
  room+=($!)
  pids+=($!)
}
start_guest 2
seated=no
for _ in $(seq 300); do
  grep -qxF "orvan-headless: Hrac 2 pripojen." drop-host.err && { seated=yes; break; }
  sleep 0.1
done
[ "$seated" = yes ] || fail "guest 2 never came into the room"
start_guest 3

# The cut comes 3 s after guest 2 sits in the room, in the game, and lasts 5 s: the length of the
# drop under test, not a wait for a state.
sleep 3
in_server nft -f - <<EOF
table inet orvdl_cut {
  chain in { type filter hook input priority -20; iifname "orvdl2" drop; }
  chain out { type filter hook output priority -20; oifname "orvdl2" drop; }
}
EOF
sleep 5
in_server nft delete table inet orvdl_cut

for pid in "${room[@]}"; do wait "$pid" || true; done
kill -TERM "$server" 2>/dev/null || true
wait "$server" || true

grep -qxF "orvan-headless: Spojeni se serverem obnoveno." drop-guest2.err ||
  fail "the guest was never back in the room"
! grep -q "ztraceno" drop-guest2.err || fail "the guest lost the room"
grep -qxF "orvan-headless: Spojeni se serverem preruseno: pripojuji znovu ..." drop-guest2.err ||
  fail "the guest's link was never cut"
for machine in host guest3; do
  grep -qxF "orvan-headless: Hrac 2 odpojen." "drop-$machine.err" ||
    fail "$machine was not told the guest left"
done
# The host heard it arrive twice: once at the start, once back.
[ "$(grep -cxF "orvan-headless: Hrac 2 pripojen." drop-host.err)" = 2 ] ||
  fail "the host was not told the guest is back"
check_alike drop host guest2 guest3
echo "drop: a guest away 5 s came back to the same game, every machine alike"
