#!/usr/bin/env bash
# The site's benchmark: rooms of three through HAProxy (the shipped configuration, members over
# TLS as on a site) in front of 1 and then 4 orvan-server processes, the server's side (the
# processes and HAProxy together) on the same 4 CPUs, the members on the others. For each, the
# most rooms held at a relay p99 under 50 ms (rooms grown by a quarter a step, 5 s each, a step
# failed once tried again); then what HAProxy adds to a message's trip, with 300 rooms on one
# process, over TLS and plain HTTP, against the process reached directly. --quick: 100 rooms,
# 2 s, each way once, no search. --check: exit 1 when 4 processes hold less than 3.5 times the
# rooms of one (the figures are printed either way).
#   tools/bench/site_bench.sh [--quick] [--check] [BUILD]
set -euo pipefail
quick=0
check=0
build=build
for argument in "$@"; do
  case $argument in
    --quick) quick=1 ;;
    --check) check=1 ;;
    -*) echo "usage: tools/bench/site_bench.sh [--quick] [--check] [BUILD]" >&2; exit 2 ;;
    *) build=$argument ;;
  esac
done
bench="$build/tools/orvan-server-bench"
command -v haproxy >/dev/null || { echo "site bench: no haproxy"; exit 0; }
[ "$(nproc)" -ge 6 ] || { echo "site bench: needs 6 CPUs (4 for the servers' side)"; exit 0; }
HeldP99Ms=50
Cpus=4
Target=3.5

# One run; prints its line and sets p99, median and cpu from it (p99 empty when it failed).
run() {  # ROOMS SECONDS [OPTION...]
  local rooms=$1 seconds=$2
  shift 2
  line=$("$bench" --rooms "$rooms" --seconds "$seconds" --cpus "$Cpus" "$@" 2>/dev/null | tail -n 1) || true
  p99=$(sed -nE 's/.* p99 ([0-9.]+) ms.*/\1/p' <<<"$line")
  median=$(sed -nE 's/.* median ([0-9.]+) ms.*/\1/p' <<<"$line")
  cpu=$(sed -nE 's/.*server CPU ([0-9.]+% of one core[^;]*);.*/\1/p' <<<"$line")
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

# The most rooms P processes hold under the p99: grown by a quarter until it is passed twice
# in a row at one count (on a shared machine a neighbour's burst may pass it once).
held() {  # PROCESSES
  local rooms=250 last=0 try
  while :; do
    for try in 1 2; do
      run "$rooms" 5 --processes "$1" --tls
      echo "  $1 process(es), $rooms rooms: p99 ${p99:-none} ms, the servers' side ${cpu:-?}" >&2
      [ -n "$p99" ] && below "$p99" "$HeldP99Ms" && break
    done
    [ -n "$p99" ] && below "$p99" "$HeldP99Ms" || break
    last=$rooms
    rooms=$((rooms * 5 / 4))
  done
  echo "$last"
}

if [ "$quick" -eq 1 ]; then
  for processes in 1 4; do
    run 100 2 --processes "$processes" --tls
    echo "site bench (quick): 100 rooms through HAProxy to $processes process(es) on $Cpus CPUs:" \
      "relay median ${median:-?} ms, p99 ${p99:-?} ms, the servers' side ${cpu:-?}"
  done
  exit 0
fi

one=$(held 1)
four=$(held 4)
run 300 5
direct="$median $p99"
run 300 5 --processes 1
plain="$median $p99"
run 300 5 --processes 1 --tls
read -r directMedian directP99 <<<"$direct"
read -r plainMedian plainP99 <<<"$plain"
ratio=$(awk -v a="$four" -v b="$one" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "site bench: rooms held at a relay p99 under $HeldP99Ms ms through HAProxy, the servers'" \
  "side on $Cpus CPUs: 1 process $one, 4 processes $four ($ratio times; target $Target)"
echo "site bench: a message's trip at 300 rooms, direct / through HAProxy / over its TLS:" \
  "median $directMedian / $plainMedian / $median ms, p99 $directP99 / $plainP99 / $p99 ms"
if [ "$check" -eq 1 ] && ! below "$Target" "$ratio" && [ "$ratio" != "$Target" ]; then
  echo "site bench: 4 processes hold $ratio times the rooms of one, short of $Target" >&2
  exit 1
fi
