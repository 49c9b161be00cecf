#!/usr/bin/env bash
# The players' own keys: a key file binds K to player 1's up and L to player 1's right; a game
# steered with K and L alone records the game's own keys (8 and 6, never K or L), and
# orvan-headless draws from the recording the very screen the window showed. A bad key file,
# given with --keys or found in the configuration folder, and a --keys file that is not there
# are refused in one line naming the file (and the line), exit 2, with no recording left.
source "$(dirname "$0")/window_lib.sh"
start_display

cat >"$WORK/keys" <<'KEYS'
# player 1 on the letters
player1-up KeyK
player1-right KeyL   # as on a keypad's 6
KEYS

# A fast game (TickDelay 10) for one player, steered up and right by turns until it crashes.
recording="$WORK/game.txt"
start_game --keys "$WORK/keys" --record "$recording"
xdotool key --delay 30 $(printf 'asterisk %.0s' $(seq 20))
keys s
sleep 0.3
keys space
for turn in k l k l k l; do
  keys "$turn"
  sleep 0.1
done
game_over_screenshot "$WORK/shown.png" 60
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0

# The recording holds the game's keys: 8 (56) and 6 (54), never k (107) or l (108).
grep -qE '^[0-9]+ 56$' "$recording" || fail "no 8 recorded for K: $(cat "$recording")"
grep -qE '^[0-9]+ 54$' "$recording" || fail "no 6 recorded for L: $(cat "$recording")"
! grep -qE '^[0-9]+ (107|108)$' "$recording" || fail "K or L recorded as itself"
"$ORVAN_HEADLESS" --png "$WORK/headless.png" "$recording" >"$WORK/headless.out" ||
  fail "orvan-headless refused the recording"
differ=$(differing_pixels "$WORK/headless.png" "$WORK/shown.png")
[[ $differ == 0 ]] || fail "orvan-headless differs from the window in $differ pixels"

# Refused before anything starts: exit 2, one line, and no recording created.
expect_refused() {
  local expected=$1 code=0
  shift
  rm -f "$WORK/refused.txt"
  "$ORVAN" "$@" --record "$WORK/refused.txt" >"$WORK/out" 2>"$WORK/err" || code=$?
  [[ $code == 2 ]] || fail "$*: exit $code, expected 2"
  [[ $(cat "$WORK/err") == "$expected" ]] || fail "$*: said '$(cat "$WORK/err")'"
  [[ ! -e $WORK/refused.txt ]] || fail "$*: a recording was left"
}
printf 'player1-up KeyK\nplayer1-jump KeyL\n' >"$WORK/bad"
expect_refused "orvan: '$WORK/bad': key file line 2: unknown action 'player1-jump' (see 'orvan --help')" \
  --keys "$WORK/bad"
expect_refused "orvan: '$WORK/nowhere': cannot be read (No such file or directory)" \
  --keys "$WORK/nowhere"
mkdir -p "$XDG_CONFIG_HOME/orvan"
printf 'player2-up Key\n' >"$XDG_CONFIG_HOME/orvan/keys"
expect_refused "orvan: '$XDG_CONFIG_HOME/orvan/keys': key file line 1: unknown key 'Key' (keys are named by their place, as in KeyW, Digit1, Numpad8, ArrowUp)"
