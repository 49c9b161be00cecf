#!/usr/bin/env bash
# Quick matches on orvan-server over loopback with orvan-headless: two players asking one after
# the other end in one room, the first its host, and end alike with the computer in seat 3; one
# alone is in a game, the computer in the other seats, within 10 s of arriving. Every wait is
# bounded.
#   ORVAN_SERVER=... ORVAN_HEADLESS=... quick_match.sh
set -euo pipefail
source "$(dirname "$0")/room_lib.sh"

start_server
# Esc, Enter after a result, Q: well after the game began, which the quick match starts itself.
printf '17000 27\n17500 13\n18000 113\n' >quick.keys

# Waits at most SECONDS for a line with TEXT in FILE; prints the tenths of a second it took.
tenths_until_line() {  # FILE TEXT SECONDS
  for tenth in $(seq "$(($3 * 10))"); do
    grep -qF "$2" "$1" && { echo "$tenth"; return 0; }
    sleep 0.1
  done
  return 1
}

quick_player() {  # NAME
  timeout 60 "$ORVAN_HEADLESS" --quick "$url" --record "$1.rec" --png "$1.png" quick.keys \
    >"$1.out" 2>"$1.err" &
  pids+=($!)
  players+=($!)
}

players=()
quick_player first
first_link=$(first_line first.out) || fail "first: no room link"
quick_player second
second_link=$(first_line second.out) || fail "second: no room link"
[[ "$first_link" =~ ^"${url}?room="([A-Z0-9]{6})"&key="[0-9a-f]{32}$ ]] ||
  fail "first: '$first_link' is not a host's invite"
room=${BASH_REMATCH[1]}
[ "$second_link" = "${url}?room=$room" ] || fail "second: '$second_link' is not room $room"
# Once their game began, their room is offered no more: one alone comes meanwhile.
tenths_until_line first.err "Hrajes jako hrac 1" 30 >/dev/null || fail "first: no game in 30 s"
pair=("${players[@]}")
players=()
quick_player alone
alone_link=$(first_line alone.out) || fail "alone: no room link"
[[ "$alone_link" == *"&key="* ]] || fail "alone: '$alone_link' is not its own room's invite"
tenths=$(tenths_until_line alone.err "Hrajes jako hrac 1" 15) || fail "alone: no game in 15 s"
[ "$tenths" -le 110 ] || fail "alone: the game began $tenths tenths of a second after arriving"
for pid in "${pair[@]}"; do wait "$pid" || true; done
for machine in first second; do
  grep -qx "ended: exit 0 at [0-9]* ms" "$machine.out" || fail "$machine did not end by Q"
done
cmp -s first.png second.png || fail "the two screens differ"
cmp -s first.rec second.rec || fail "the two recordings differ"
grep -q " 115$" first.rec || fail "the game never started"
# Nobody steers here, so the game may end before the computer must turn: the line at the
# game's start says whom it plays (the room simulation checks that it steers).
for machine in first second; do
  grep -qF "Pocitac hraje za hrace 3." "$machine.err" || fail "$machine: not told the computer is 3"
done

for pid in "${players[@]}"; do wait "$pid" || true; done
grep -qx "ended: exit 0 at [0-9]* ms" alone.out || fail "alone did not end by Q"
grep -qF "Pocitac hraje za hrace 2 a 3." alone.err || fail "alone: not told the computer is 2 and 3"
echo "quick matches: two strangers in one room, alike; one alone in a game after $tenths tenths"
