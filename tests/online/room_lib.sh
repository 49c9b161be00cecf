# What the scripts that play rooms share, sourced at their top. It makes a scratch folder, $work,
# and works in it; the programs a script starts in the background (each added to `pids`) are
# killed at its end, then the functions it names in `exit_steps` run, then the folder goes.
#   source tests/online/room_lib.sh
work=$(mktemp -d)
pids=()
exit_steps=()
room_cleanup() {
  local pid step
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for step in "${exit_steps[@]}"; do "$step"; done
  rm -rf "$work"
}
trap room_cleanup EXIT
trap "exit 1" INT TERM HUP
cd "$work"

# Ends the script as failed, with every program's output.
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
  exit 1
}

# The first line of FILE once it has one: a program's address or invite. Waits at most
# SECONDS (30).
first_line() {  # FILE [SECONDS]
  local tenths=$((${2:-30} * 10))
  for _ in $(seq "$tenths"); do
    [ -s "$1" ] && { head -n 1 "$1"; return 0; }
    sleep 0.1
  done
  echo "nothing in $1 after ${2:-30} s" >&2
  return 1
}

# Starts orvan-server on a free port of loopback, serving $work; sets `url` to its address.
start_server() {
  "$ORVAN_SERVER" --port 0 --site "$work" >server.out 2>server.err &
  pids+=($!)
  url=$(first_line server.out) || fail "the server gave no address"
}

# The site's certificate and key for HAProxy, made here: site.pem.
make_certificate() {
  openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost -keyout site.pem \
    -out site.crt >/dev/null 2>&1 || fail "no certificate"
  cat site.crt >>site.pem
}

# HAProxy with `config` (the shipped configuration, its servers' ports set) on ports of its own;
# sets `url` to its plain address, beside the TLS one.
run_haproxy() {
  local tls plain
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
}

# HAProxy with the shipped configuration ($ORVAN_HAPROXY_CFG) in front of the processes A, B
# and C at the ports given (a process left out is taken out of it, its server and use-server
# lines); sets `url` as run_haproxy does.
start_haproxy() {  # NAME=PORT...
  make_certificate
  local each
  config=$(sed "s#/etc/haproxy/certs/orvan.pem#$work/site.pem#" "$ORVAN_HAPROXY_CFG")
  for each in A B C; do
    local port=""
    for given in "$@"; do
      if [ "${given%%=*}" = "$each" ]; then port=${given#*=}; fi
    done
    if [ -z "$port" ]; then
      config=$(sed "/server $each /d" <<<"$config")
    else
      config=$(sed -E "s/server $each 127\.0\.0\.1:[0-9]+/server $each 127.0.0.1:$port/" <<<"$config")
    fi
  done
  run_haproxy
}

# A free port of loopback: the system's pick, let go again.
free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

# The room the tests play, as key scripts: the host sets three players at 10 ms a tick, starts
# the game and turns now and then; at the end Esc (if the game still runs), Enter (after a
# result) and Q. The guests turn now and then, from their own start, which is after the host's,
# so always in the game. none.keys types nothing (a watcher's).
write_room_keys() {
  {
    echo "2000 43"
    echo "2010 43"
    for i in $(seq 0 19); do echo "$((2100 + i * 10)) 42"; done
    echo "2500 115"
    echo "2600 32"
    for t in 3000 3400 3800 4200 4600; do echo "$t 56"; done
    echo "9000 27"
    echo "10000 13"
    echo "11000 113"
  } >host.keys
  printf '3100 119\n3500 97\n3900 120\n4300 100\n' >guest2.keys
  printf '3200 105\n3600 106\n4000 109\n4400 108\n' >guest3.keys
  : >none.keys
}

# Player 3's turns (U I O J L N M ,) in RECORDING, in capitals or not.
player3_turns() {  # RECORDING
  grep -cE ' (85|73|79|74|76|78|77|44|117|105|111|106|108|110|109)$' "$1" || true
}

# Every MACHINE of the room NAME-PREFIX ended by the host's Q on the host's screen with the
# host's recording, and that recording replays offline to the same screen, its game started.
check_alike() {  # NAME-PREFIX MACHINE...
  local prefix=$1
  shift
  for machine in "$@"; do
    grep -qx "ended: exit 0 at [0-9]* ms" "$prefix-$machine.out" ||
      fail "$prefix: $machine did not end by the host's Q"
    cmp -s "$prefix-host.png" "$prefix-$machine.png" || fail "$prefix: $machine's screen differs"
    cmp -s "$prefix-host.rec" "$prefix-$machine.rec" || fail "$prefix: $machine's recording differs"
  done
  "$ORVAN_HEADLESS" "$prefix-host.rec" --png "$prefix-offline.png" >"$prefix-offline.out" ||
    fail "$prefix: the recording did not replay"
  cmp -s "$prefix-host.png" "$prefix-offline.png" ||
    fail "$prefix: the recording replays offline to another screen"
  grep -q " 115$" "$prefix-host.rec" || fail "$prefix: the game never started"
}

# Starts orvan-server processes A, B and C on free ports, serving $work, each through RUNNER
# where given (e.g. a function that runs it in a network namespace); sets `config` to HAProxy's
# configuration ($ORVAN_HAPROXY_CFG) naming their ports, with $work/site.pem as its certificate.
# They trust HAProxy on their loopback to name each member, as the unit does.
start_named_servers() {  # [RUNNER]
  local name address port
  config=$(sed "s#/etc/haproxy/certs/orvan.pem#$work/site.pem#" "$ORVAN_HAPROXY_CFG")
  for name in A B C; do
    "$@" "$ORVAN_SERVER" --port 0 --site "$work" --name "$name" --trusted-proxy 127.0.0.1 \
      >"server-$name.out" 2>"server-$name.err" &
    pids+=($!)
    address=$(first_line "server-$name.out") || fail "server $name gave no address"
    port=${address##*:}
    port=${port%/}
    config=$(sed -E "s/server $name 127\.0\.0\.1:[0-9]+/server $name 127.0.0.1:$port/" <<<"$config")
  done
}
