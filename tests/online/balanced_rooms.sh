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

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout site.pem \
  -out site.crt >/dev/null 2>&1 || fail "no certificate"
cat site.crt >>site.pem

start_named_servers
# A free port for each of HAProxy's addresses: the system's pick, let go again.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
tls=$(free_port)
plain=$(free_port)
# The test's ports, no system log, few connections (a test may not raise its limits), and the
# plain address let through rather than sent to the TLS one.
sed -E -e "s/bind :443/bind 127.0.0.1:$tls/" -e "s/bind :80\$/bind 127.0.0.1:$plain/" \
  -e '/log \/dev\/log/d' -e 's/maxconn [0-9]+/maxconn 1000/' -e '/http-request redirect/d' \
  <<<"$config" >haproxy.cfg
haproxy -c -f haproxy.cfg >haproxy-check.out 2>&1 || fail "haproxy -c refused the configuration"
haproxy -db -f haproxy.cfg >haproxy.out 2>haproxy.err &
pids+=($!)
url="http://127.0.0.1:$plain/"
for _ in $(seq 150); do
  curl --silent --fail --max-time 2 "${url}health" >/dev/null && break
  sleep 0.1
done
curl --silent --fail --max-time 2 "${url}health" >/dev/null || fail "HAProxy does not answer"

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
