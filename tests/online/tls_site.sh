#!/usr/bin/env bash
# A site as it is published, in network namespaces: HAProxy (data/haproxy.cfg) ends TLS with a
# certificate of an authority this test makes, in front of three named orvan-server processes;
# three namespaces of players, each reaching only the site, host and join 30 rooms of three
# orvan-headless machines by its https:// address. Every machine of a room ends alike, the rooms
# lie on all three processes, and a member without the test's authority is refused in one line.
# Skipped (77) without root, network namespaces, haproxy or openssl.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... ORVAN_HAPROXY_CFG=... tls_site.sh
set -euo pipefail
skip() {
  echo "SKIP: $*"
  exit 77
}
[ "$(id -u)" -eq 0 ] || skip "network namespaces need root"
for tool in ip haproxy openssl curl; do command -v "$tool" >/dev/null || skip "no $tool"; done
ns="orvtls$$"
ip netns add "${ns}s" 2>/dev/null || skip "ip netns add is not allowed here"
ip netns del "${ns}s"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/room_lib.sh"

# The site's namespace, and player namespace N (1 to 3) at 10.77.N.2 reaching it at 10.77.N.1:
# each its own source address, as strangers are to HAProxy's limit per address.
players=(1 2 3)
site_address() { echo "10.77.$1.1"; }
# In the background (`in_site CMD &`), $! is the command itself: the function's shell execs it.
in_ns() {
  if [ "$BASHPID" != "$$" ]; then exec ip netns exec "$@"; else ip netns exec "$@"; fi
}
in_site() { in_ns "${ns}s" "$@"; }
namespaces_down() {
  local each pid
  for each in "${ns}s" "${players[@]/#/${ns}p}"; do
    for pid in $(ip netns pids "$each" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$each" 2>/dev/null || true
  done
}
exit_steps+=(namespaces_down)
ip netns add "${ns}s"
in_site ip link set lo up
for n in "${players[@]}"; do
  ip netns add "${ns}p$n"
  ip link add "v${ns}s$n" netns "${ns}s" type veth peer name "v${ns}p$n" netns "${ns}p$n"
  in_site ip addr add "$(site_address "$n")/24" dev "v${ns}s$n"
  in_site ip link set "v${ns}s$n" up
  ip netns exec "${ns}p$n" ip addr add "10.77.$n.2/24" dev "v${ns}p$n"
  ip netns exec "${ns}p$n" ip link set "v${ns}p$n" up
  ip netns exec "${ns}p$n" ip link set lo up
done

bash "$here/site_certificate.sh" "$work" "$(site_address 1)" "$(site_address 2)" \
  "$(site_address 3)" >certificate.out 2>&1 || fail "no certificate"

start_named_servers in_site
# The namespace's own ports 443 and 80 as shipped; no system log, and few connections (a test
# may not raise its limits).
sed -E -e '/log \/dev\/log/d' -e 's/maxconn [0-9]+/maxconn 1000/' <<<"$config" >haproxy.cfg
haproxy -c -f haproxy.cfg >haproxy-check.out 2>&1 || fail "haproxy -c refused the configuration"
in_site haproxy -db -f haproxy.cfg >haproxy.out 2>haproxy.err &
pids+=($!)

# A program in player namespace N, trusting the test's authority.
in_players() {
  local n=$1
  shift
  in_ns "${ns}p$n" env ORVAN_CA_FILE="$work/ca.crt" "$@"
}
url() { echo "https://$(site_address "$1"):443/"; }
for _ in $(seq 150); do
  ip netns exec "${ns}p1" curl --silent --fail --max-time 2 --cacert ca.crt "$(url 1)health" \
    >/dev/null && break
  sleep 0.1
done
ip netns exec "${ns}p1" curl --silent --fail --max-time 2 --cacert ca.crt "$(url 1)health" \
  >/dev/null || fail "HAProxy does not answer over TLS"
redirect=$(ip netns exec "${ns}p1" curl --silent --max-time 2 --output /dev/null \
  --write-out '%{http_code} %{redirect_url}' "http://$(site_address 1)/?room=ABCDEF")
[[ $redirect == "301 https://$(site_address 1)/?room=ABCDEF" ]] ||
  fail "plain HTTP is not sent to TLS: '$redirect'"

# Without the test's authority a member is refused, in one line that says why.
: >empty.keys
if ip netns exec "${ns}p1" timeout 30 "$ORVAN_HEADLESS" --no-udp --host "$(url 1)" empty.keys \
  >untrusted.out 2>untrusted.err; then
  fail "a member that does not trust the certificate took a room"
fi
grep -q "certificate is not signed by an authority this machine trusts" untrusted.err ||
  fail "the refusal does not say the certificate is not trusted"

write_room_keys
# Ten rooms from each player namespace: each host, then its guests by its invite (https://).
# Hosts stay connected, so each new one goes to the process with the fewest connections.
rooms=()
machines=()
codes=""
for n in "${players[@]}"; do
  for r in $(seq 10); do
    room="p$n-r$r"
    rooms+=("$room")
    in_players "$n" timeout 90 "$ORVAN_HEADLESS" --no-udp --host "$(url "$n")" \
      --record "$room-host.rec" --png "$room-host.png" host.keys >"$room-host.out" \
      2>"$room-host.err" &
    machines+=($!)
    pids+=($!)
    invite=$(first_line "$room-host.out") || fail "$room: no invite link"
    [[ $invite =~ ^"$(url "$n")?room="([A-Z0-9]{6})"&key="[0-9a-f]{32}$ ]] ||
      fail "$room: invite '$invite' is not $(url "$n")?room=CODE&key=KEY"
    codes+=" ${BASH_REMATCH[1]}"
    for seat in 2 3; do
      in_players "$n" timeout 90 "$ORVAN_HEADLESS" --no-udp --join "$invite" \
        --record "$room-guest$seat.rec" --png "$room-guest$seat.png" "guest$seat.keys" \
        >"$room-guest$seat.out" 2>"$room-guest$seat.err" &
      machines+=($!)
      pids+=($!)
    done
  done
done
for pid in "${machines[@]}"; do wait "$pid" || true; done
for room in "${rooms[@]}"; do check_alike "$room" host guest2 guest3; done
spread=$(for code in $codes; do echo "${code:0:1}"; done | sort | uniq -c | tr -s ' \n' ' ')
names=$(for code in $codes; do echo "${code:0:1}"; done | sort -u | tr -d '\n')
[[ $names == ABC ]] || fail "the rooms are not on all three processes:$spread"
echo "30 rooms over TLS through HAProxy on three processes (rooms each:$spread): every machine alike"
