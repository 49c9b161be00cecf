#!/usr/bin/env bash
# Rooms through HAProxy in front of three named orvan-server processes, as a site runs them
# (data/haproxy.cfg, with a certificate made here): three rooms of three orvan-headless machines
# joined through HAProxy's address, one room on each process, every machine of a room ending
# alike, over the plain address beside the TLS one (tls_site.sh plays over TLS).
# Skipped (77) without haproxy or openssl.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... ORVAN_HAPROXY_CFG=... balanced_rooms.sh
set -euo pipefail
command -v haproxy >/dev/null && command -v openssl >/dev/null || {
  echo "SKIP: no haproxy or openssl"
  exit 77
}
source "$(dirname "$0")/room_lib.sh"

make_certificate
start_named_servers
run_haproxy

write_room_keys
# Each room's host, then its guests by the invite: the hosts stay connected, so each new one
# goes to the process with the fewest, and its guests to the process its code names.
machines=()
codes=""
for room in r1 r2 r3; do
  timeout 60 "$ORVAN_HEADLESS" --host "$url" --record "$room-host.rec" --png "$room-host.png" \
    host.keys >"$room-host.out" 2>"$room-host.err" &
  machines+=($!)
  pids+=($!)
  invite=$(first_line "$room-host.out") || fail "$room: no invite link"
  [[ $invite =~ ^"${url}?room="([A-Z0-9]{6})"&key="[0-9a-f]{32}$ ]] ||
    fail "$room: invite '$invite' is not ${url}?room=CODE&key=KEY"
  codes+=" ${BASH_REMATCH[1]}"
  for seat in 2 3; do
    timeout 60 "$ORVAN_HEADLESS" --join "$invite" --record "$room-guest$seat.rec" \
      --png "$room-guest$seat.png" "guest$seat.keys" >"$room-guest$seat.out" \
      2>"$room-guest$seat.err" &
    machines+=($!)
    pids+=($!)
  done
done
for pid in "${machines[@]}"; do wait "$pid" || true; done
for room in r1 r2 r3; do check_alike "$room" host guest2 guest3; done
names=$(for code in $codes; do echo "${code:0:1}"; done | sort | tr -d '\n')
[[ $names == ABC ]] || fail "the rooms$codes are not one on each process"
echo "three rooms through HAProxy, one on each of three processes: every machine alike"
