#!/usr/bin/env bash
# The soak: one orvan-headless run playing GAMES three-player games (default 5000) in a single
# script must peak at the same resident memory as a run of the same script that quits after
# 100 games. Both runs hold the same parsed script, so any difference is memory that grows with
# the games played. Peak resident memory is the kernel's (getrusage's maximum RSS, read through
# GNU time's %M); the two peaks may differ by TOLERANCE_KB (default 256; runs of one binary
# differ by up to about 80).
#
#   tools/soak/soak.sh HEADLESS [GAMES]     runs both and compares
#   tools/soak/soak.sh --script GAMES [QUIT_AFTER]
#                                           prints the script (quitting in the menu after
#                                           QUIT_AFTER games, by default after all of them)
set -euo pipefail

GameMs=30010  # menu "s", any key 10 ms later, Enter 30 s later: every game has ended by then

# Two "+" make three players; each game is "s", a key for the colours screen, Enter under the
# result. Game QUIT_AFTER+1 gets "q" in place of its "s", so the script keeps its length.
print_script() {
  local games=$1 quit_after=${2:-$1} game start
  printf '0 43\n0 43\n'
  for ((game = 0; game < games; ++game)); do
    start=$((1 + game * GameMs))
    if ((game == quit_after)); then printf '%d 113\n' "$start"; else printf '%d 115\n' "$start"; fi
    printf '%d 32\n%d 13\n' $((start + 10)) $((start + 30010 - 10))
  done
  printf '%d 113\n' $((1 + games * GameMs))
}

# Peak resident kilobytes of one run, which must quit (exit 0) no earlier than `quit_ms`, the
# time of its "q": so every game before it was played.
peak_kb() {
  local headless=$1 script=$2 quit_ms=$3 log last
  log=$(mktemp)
  /usr/bin/time -f '%M' -o "$log" "$headless" --seed 1 "$script" >"$log.out"
  last=$(cat "$log.out")
  if ! [[ "$last" =~ ^ended:\ exit\ 0\ at\ ([0-9]+)\ ms$ ]] || ((BASH_REMATCH[1] < quit_ms)); then
    echo "soak: the run did not quit after its games: $last" >&2
    exit 1
  fi
  cat "$log"
  rm -f "$log" "$log.out"
}

if [[ "${1:-}" == "--script" ]]; then
  print_script "${2:?games}" "${3:-}"
  exit 0
fi
headless=${1:?usage: soak.sh HEADLESS [GAMES] | soak.sh --script GAMES [QUIT_AFTER]}
games=${2:-5000}
tolerance_kb=${TOLERANCE_KB:-256}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
print_script "$games" >"$work/all.txt"
print_script "$games" 100 >"$work/hundred.txt"
all=$(peak_kb "$headless" "$work/all.txt" $((1 + games * GameMs)))
hundred=$(peak_kb "$headless" "$work/hundred.txt" $((1 + 100 * GameMs)))
echo "soak: peak RSS $all KB after $games games, $hundred KB after 100 (same script)"
if ((all > hundred + tolerance_kb)); then
  echo "soak: memory grows with the games played ($((all - hundred)) KB more)" >&2
  exit 1
fi
