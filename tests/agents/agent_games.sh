#!/usr/bin/env bash
# Outside programs steering a player (orvan-headless --agent): the example agent in Python
# plays a game to its result that its recording replays without it to the same screen and
# state; an agent that never answers, one that writes junk, one that exits and one that writes
# without end each stop the run with one line saying so, the recording so far kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
headless=${ORVAN_HEADLESS:?the runner to test}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# Two players chosen in the menu and the game started; the small screen keeps the game short.
printf '0 43\n1 115\n11 32\n' >"$work/keys"
game=(--seed 7 --size 320x200 --bot 1:normal)
agent="python3 $root/tools/agents/example_agent.py"

"$headless" "${game[@]}" --agent "2=$agent" --record "$work/a.rec" --png "$work/a.png" \
  --state "$work/a.json" "$work/keys" >"$work/out" 2>"$work/err" || fail "agent game: $(cat "$work/err")"
grep -q '"ResultText":"Vyhral hrac c\.' "$work/a.json" || fail "no result: $(cat "$work/a.json")"
# Player 2's keys (Q W E A D Z X C, either case) after the start: the agent typed them, the
# bot plays player 1.
agent_keys=$(awk 'BEGIN { split("81 87 69 65 68 90 88 67", k); for (i in k) { mine[k[i]]; mine[k[i] + 32] } }
  $1 > 11 && ($2 in mine) { n++ } END { print n + 0 }' "$work/a.rec")
((agent_keys > 2)) || fail "the agent typed $agent_keys keys"
"$headless" --png "$work/b.png" --state "$work/b.json" "$work/a.rec" >/dev/null
cmp -s "$work/a.png" "$work/b.png" || fail "the replay without the agent shows another screen"
cmp -s "$work/a.json" "$work/b.json" || fail "the replay without the agent ends in another state"
"$headless" "${game[@]}" --agent "2=$agent" --record "$work/again.rec" "$work/keys" >/dev/null
cmp -s "$work/a.rec" "$work/again.rec" || fail "the agent's game played again differs"

# Each failing agent: a shell line, and what the one line of the runner's error says.
answers() { echo "n=0; while read -r l; do n=\$((n+1)); if [ \$n -gt $1 ]; then $2; fi; echo; done"; }
cases=(
  "sleep 60" "gave no answer within 300 ms \(game 1, tick 0\)"
  "$(answers 30 'echo junk; sleep 60')" "answered 'junk', not a heading 1-9 but 5, .* \(game 1, tick [0-9]+\)"
  "$(answers 20 'exit 3')" "exited with status 3 \(game 1, tick [0-9]+\)"
  "head -c 100000 /dev/zero; sleep 60" "wrote more than 64 bytes without a line end"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  code=0
  "$headless" "${game[@]}" --agent-limit 300 --agent "2=${cases[i]}" --record "$work/f.rec" \
    "$work/keys" >"$work/out" 2>"$work/err" || code=$?
  what="agent '${cases[i]}'"
  ((code == 2)) || fail "$what: exit $code"
  grep -v '^head: ' "$work/err" >"$work/ours" || true
  [[ $(wc -l <"$work/ours") == 1 ]] || fail "$what: not one line: $(cat "$work/ours")"
  grep -Eq "^orvan-headless: agent for player 2 ${cases[i + 1]}" "$work/ours" ||
    fail "$what: $(cat "$work/ours")"
  stopped=$(sed -n 's/^stopped: a player.s key source failed at \([0-9]*\) ms$/\1/p' "$work/out")
  [[ -n $stopped ]] || fail "$what: last line $(tail -1 "$work/out")"
  head -1 "$work/f.rec" | grep -q 'recording' || fail "$what: no recording kept"
  [[ $(tail -1 "$work/f.rec") == "$stopped end" ]] || fail "$what: recording ends $(tail -1 "$work/f.rec")"
  "$headless" "$work/f.rec" >/dev/null || fail "$what: its recording does not replay"
done
echo "an agent plays a game its recording replays; a failing agent is one line, recording kept"
