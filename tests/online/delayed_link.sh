# Sourced: a server's network namespace and one per peer, each peer's link to the server
# delayed both ways by wirefilter between a vde_switch on a tap in the peer's namespace and a tap
# in the server's (this kernel has no netem; wirefilter keeps the packets' order), with an
# optional loss each way from an nftables rule in the server's namespace. Peer N reaches the
# server at 10.201.N.1 from 10.201.N.2. Nothing else is reachable from these namespaces.
#   delayed_link_missing          prints why the machine cannot, returns 1 when it can
#   delayed_link_up PEERS DELAY LOSS   e.g. 3 50+10 5 (ms+-jitter each way, % each way); DELAY
#     may name each peer's own, comma-separated, the last for the peers after it: 30+20,200+100
#   delayed_link_down             kills what delayed_link_up started, deletes the namespaces
#   in_server CMD... / in_peer N CMD...   runs a command in a namespace; in the background, as
#     `in_server CMD &`, $! is then the command itself (the function's shell execs it), so a
#     kill by that PID reaches it
dl_prefix="orvdl$$"
dl_dir=""
dl_peers=0

delayed_link_missing() {
  [ "$(id -u)" -eq 0 ] || { echo "network namespaces need root"; return 0; }
  local tool
  for tool in ip vde_switch wirefilter nft; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return 0; }
  done
  ip netns add "${dl_prefix}probe" 2>/dev/null || { echo "ip netns add is not allowed here"; return 0; }
  ip netns del "${dl_prefix}probe"
  return 1
}

# A function run with & gets a shell of its own, which would otherwise stay between $! and the
# command: exec when in the background (not the script's own shell).
dl_exec() {
  if [ "$BASHPID" != "$$" ]; then exec ip netns exec "$@"; else ip netns exec "$@"; fi
}
in_server() { dl_exec "${dl_prefix}s" "$@"; }
in_peer() {
  local peer=$1
  shift
  dl_exec "${dl_prefix}p$peer" "$@"
}

# Waits (at most 10 s) for a file to exist.
dl_wait_for() {
  for _ in $(seq 100); do
    [ -e "$1" ] && return 0
    sleep 0.1
  done
  echo "delayed link: $1 never appeared" >&2
  return 1
}

delayed_link_up() {
  local peers=$1 delay=$2 loss=$3
  dl_dir=$(mktemp -d)
  dl_peers=$peers
  ip netns add "${dl_prefix}s"
  in_server ip link set lo up
  local n delays
  IFS=, read -r -a delays <<<"$delay"
  for n in $(seq "$peers"); do
    local own=${delays[n - 1]:-${delays[-1]}}
    ip netns add "${dl_prefix}p$n"
    in_peer "$n" ip link set lo up
    in_peer "$n" vde_switch --hub --tap orvdl --sock "$dl_dir/switch$n" \
      --pidfile "$dl_dir/switch$n.pid" --daemon </dev/null >"$dl_dir/switch$n.log" 2>&1
    dl_wait_for "$dl_dir/switch$n.pid"
    dl_wait_for "$dl_dir/switch$n/ctl"
    in_server wirefilter -v "$dl_dir/switch$n:tap://orvdl$n" -d "$own" \
      --pidfile "$dl_dir/wire$n.pid" --daemon </dev/null >"$dl_dir/wire$n.log" 2>&1
    dl_wait_for "$dl_dir/wire$n.pid"
    dl_wait_for "/proc/$(cat "$dl_dir/wire$n.pid")"
    local tries=0
    until in_server ip link show "orvdl$n" >/dev/null 2>&1; do
      tries=$((tries + 1))
      [ "$tries" -le 100 ] || { echo "delayed link: no tap for peer $n" >&2; return 1; }
      sleep 0.1
    done
    in_peer "$n" ip addr add "10.201.$n.2/24" dev orvdl
    in_peer "$n" ip link set orvdl up
    in_server ip addr add "10.201.$n.1/24" dev "orvdl$n"
    in_server ip link set "orvdl$n" up
  done
  if [ "$loss" -gt 0 ]; then
    in_server nft -f - <<EOF
table inet orvdl_loss {
  chain in { type filter hook input priority 0; iifname != "lo" meta l4proto { tcp, udp } numgen random mod 100 < $loss drop; }
  chain out { type filter hook output priority 0; oifname != "lo" meta l4proto { tcp, udp } numgen random mod 100 < $loss drop; }
}
EOF
  fi
}

delayed_link_down() {
  [ -n "$dl_dir" ] || return 0
  local pidfile
  for pidfile in "$dl_dir"/*.pid; do
    if [ -s "$pidfile" ]; then kill -KILL "$(cat "$pidfile")" 2>/dev/null || true; fi
  done
  # Whatever still runs in these namespaces (a program whose wait timed out) goes with them.
  local ns pid
  for ns in "${dl_prefix}s" $(for n in $(seq "$dl_peers"); do echo "${dl_prefix}p$n"; done); do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
  rm -rf "$dl_dir"
  dl_dir=""
  return 0
}
