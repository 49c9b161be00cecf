#!/usr/bin/env bash
# A guest whose connection to the server breaks mid-game: it reaches the server through a socat
# forwarder, which the test kills (the guest's TCP ends with no WebSocket close) and starts again
# on the same port, again and again while the room plays. The guest takes its seat again each
# time, and every machine ends on the same screen and recording, which replays offline to that
# screen. Then a forwarder that does not come back: the guest gives up within its bound, says
# the room is lost and ends where every machine was sure of the game, and the others are told
# it left and end alike.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... rejoin_room.sh
set -euo pipefail
command -v socat >/dev/null || { echo "SKIP: no socat" >&2; exit 77; }
source "$(dirname "$0")/forwarder_lib.sh"
source "$(dirname "$0")/room_lib.sh"  # last: it works in a folder of its own

"$ORVAN_SERVER" --port 0 --site "$work" >server.out 2>server.err &
pids+=($!)
url=$(first_line server.out) || fail "the server gave no address"
server_port=${url##*:}
server_port=${server_port%/}

# Every machine on the relay alone where the runner could take a UDP path as well: the guest's
# link is then reliable until its first break, and the room ends alike only if the guest sends
# again, from then on, what the others have not acknowledged.
relay=()
[[ "$("$ORVAN_HEADLESS" --help)" == *--no-udp* ]] && relay=(--no-udp)

write_room_keys
# The guest turns every tenth of a second through the game, so a break loses some of its keys
# on their way, and the room ends alike only if they go again.
keys=(119 97 120 100)
for i in $(seq 0 50); do echo "$((3000 + i * 100)) ${keys[i % 4]}"; done >busy.keys

# Each forwarder in turn, its log numbered.
forwards=0
next_forwarder() {  # NAME-PREFIX
  start_forwarder "$server_port" "$1-forward-$forwards.log" ||
    fail "the forwarder did not listen: $(cat "$1-forward-$forwards.log")"
  pids+=("$FORWARD_PID")
  log="$1-forward-$forwards.log"
  forwards=$((forwards + 1))
}

# Waits until the guest has sent COUNT chunks through the forwarder logging to LOG, or has
# ended; false when it ended. Its first two are the upgrade and its request; it sends binary
# messages only once welcomed, so a third means it sits in the room over this forwarder.
carried() {  # LOG COUNT GUEST-PID
  for _ in $(seq 600); do
    [ "$(grep -c '^> ' "$1" || true)" -ge "$2" ] && return 0
    kill -0 "$3" 2>/dev/null || return 1
    sleep 0.05
  done
  fail "the guest sent nothing through the forwarder in 30 s"
}

play_room() {  # NAME-PREFIX COMES-BACK MESSAGES-BETWEEN-BREAKS
  local prefix=$1 back=$2 between=$3
  FORWARD_PORT=0
  local log
  next_forwarder "$prefix"
  timeout 60 "$ORVAN_HEADLESS" "${relay[@]}" --host "$url" --record "$prefix-host.rec" \
    --png "$prefix-host.png" host.keys >"$prefix-host.out" 2>"$prefix-host.err" &
  local room=($!)
  pids+=($!)
  local invite
  invite=$(first_line "$prefix-host.out") || fail "$prefix: no invite link"
  local query=${invite##*/}
  timeout 60 "$ORVAN_HEADLESS" "${relay[@]}" --join "http://127.0.0.1:$FORWARD_PORT/$query" \
    --record "$prefix-guest2.rec" --png "$prefix-guest2.png" busy.keys \
    >"$prefix-guest2.out" 2>"$prefix-guest2.err" &
  local guest=$!
  pids+=($!)
  carried "$log" 3 "$guest" || fail "$prefix: the guest ended early"
  timeout 60 "$ORVAN_HEADLESS" "${relay[@]}" --join "$invite" --record "$prefix-guest3.rec" \
    --png "$prefix-guest3.png" guest3.keys >"$prefix-guest3.out" 2>"$prefix-guest3.err" &
  room+=($!)
  pids+=($!)
  # Breaks come after so many of the guest's messages (it sends 10 a second in the menu, about
  # 30 in the game, which starts some 25 in).
  while carried "$log" $((between + 2)) "$guest"; do
    break_forwarder
    [ "$back" = yes ] || break
    next_forwarder "$prefix"
  done
  guest_status=0
  wait "$guest" || guest_status=$?
  for pid in "${room[@]}"; do wait "$pid" || true; done
}

interrupted='Spojeni se serverem preruseno: pripojuji znovu ...'
restored='Spojeni se serverem obnoveno.'

play_room back yes 20
grep -qxF "orvan-headless: $restored" back-guest2.err || fail "back: the guest was never restored"
! grep -q "ztraceno" back-guest2.err || fail "back: the guest lost the room"
check_alike back host guest2 guest3
echo "rejoin: $(grep -cxF "orvan-headless: $restored" back-guest2.err) breaks mended over $forwards forwarders, every machine alike"

play_room gone no 60
[ "$guest_status" = 0 ] || fail "gone: the guest ended with status $guest_status"
grep -qx "ended: exit 0 at [0-9]* ms" gone-guest2.out || fail "gone: the guest did not end as usual"
grep -qxF "orvan-headless: $interrupted" gone-guest2.err || fail "gone: the guest was not told of the break"
grep -qxF "orvan-headless: Spojeni se serverem ztraceno: hra skoncila." gone-guest2.err ||
  fail "gone: the guest was not told the room is lost"
! grep -qF "$restored" gone-guest2.err || fail "gone: the guest says it was restored"
# It stopped where every machine was sure of the game: its recording ends there (mid-play, a
# cut: status 3) and replays offline to its last screen.
"$ORVAN_HEADLESS" gone-guest2.rec --png gone-guest2-offline.png >/dev/null || [ $? = 3 ] ||
  fail "gone: the guest's recording did not replay"
cmp -s gone-guest2.png gone-guest2-offline.png || fail "gone: the guest's last screen is not its recording's"
# The host's recording replayed to that moment shows the same: what the room's game was then.
guest_end=$(awk '$2 == "end" { print $1 }' gone-guest2.rec)
awk -v end="$guest_end" '$1 !~ /^[0-9]+$/ || ($1 <= end && $2 != "end")' gone-host.rec >gone-then.rec
echo "$guest_end end" >>gone-then.rec
"$ORVAN_HEADLESS" gone-then.rec --png gone-then.png >/dev/null || [ $? = 3 ] ||
  fail "gone: the host's recording to the guest's end did not replay"
cmp -s gone-guest2.png gone-then.png || fail "gone: the guest's last screen is not the room's then"
for machine in host guest3; do
  grep -qxF "orvan-headless: Hrac 2 odpojen." "gone-$machine.err" ||
    fail "gone: $machine was not told the guest left"
done
check_alike gone host guest3
echo "rejoin: a forwarder that stays away ends the guest alone, the others alike"
