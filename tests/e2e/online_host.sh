#!/usr/bin/env bash
# A room played from the window: orvan-server on a free port, named in the user's server file,
# `orvan --host` in a window (its keys typed as a keyboard would) and an `orvan-headless --join`
# guest typing a script in real time. The window prints its invite link first and says it in its
# title; the guest steers its worm until a worm crashes; the host's Enter and Q end the room. The
# window's and the guest's recordings are the same, both replay headless to the same screen, and
# the result the window showed is what orvan-headless draws from those keys. A server file that
# holds no URL is refused in one line. A guest window whose host left at a result keeps that
# result and says why under it, in fullscreen too, until a key. F3 shows the network figures under
# the screen instead of the seats, and takes them away again.
#   ORVAN_SERVER=... (and window_lib.sh's programs) online_host.sh
source "$(dirname "$0")/window_lib.sh"
STATUS_ROWS=12  # the room's line under the window's screen

start_display
start_room_server
url=$SERVER_URL

# The server comes from the user's file; one that holds no URL is refused in one line.
mkdir -p "$XDG_CONFIG_HOME/orvan"
echo "no server here" >"$XDG_CONFIG_HOME/orvan/server"
code=0
timeout 20 "$ORVAN" --host 2>"$WORK/refused.err" >/dev/null || code=$?
((code == 2)) || fail "a bad server file: exit $code, expected 2"
[[ $(wc -l <"$WORK/refused.err") == 1 ]] && grep -q 'server file' "$WORK/refused.err" ||
  fail "a bad server file is not told in one line: $(cat "$WORK/refused.err")"
echo "$url" >"$XDG_CONFIG_HOME/orvan/server"

start_game --host --record "$WORK/window.rec"
wait_for 20 test -s "$WORK/game.out" || fail "no invite link: $(cat "$WORK/game.err")"
invite=$(head -n1 "$WORK/game.out")
[[ $invite =~ ^${url}\?room=[A-Z2-9]{6}\&key=[0-9a-f]{32}$ ]] ||
  fail "the invite '$invite' is not ${url}?room=CODE&key=KEY"
# A loopback invite reaches this machine alone: its line says so, and standard error how to
# invite friends elsewhere.
title_says_invite() {
  [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - pozvanka $invite (jen pro tento pocitac)" ]]
}
wait_for 20 title_says_invite || fail "the title is '$(xdotool getwindowname "$WINDOW")'"
grep -q "reaches this machine only.*--listen 0.0.0.0" "$WORK/game.err" ||
  fail "nothing says the loopback invite reaches this machine only: $(cat "$WORK/game.err")"

start_slow_two_player_game
# Player 2 turns up, left, down (W A X); the game goes on until a worm crashes.
printf '800 119\n1100 97\n1400 120\n' >"$WORK/guest.keys"
timeout 60 "$ORVAN_HEADLESS" --join "$invite" --record "$WORK/guest.rec" --png "$WORK/guest.png" \
  "$WORK/guest.keys" >"$WORK/guest.out" 2>"$WORK/guest.err" &
GUEST_PID=$!
keys KP_Down

# The screen the program waits on once the keys final so far have reached it, as orvan-headless
# draws it from the window's recording, which holds them as they become final: while the game
# runs it is the result still to come. A screen that merely stops changing is no sign of the
# result: the game holds while the guest catches up, and an Enter typed then, in play, would be
# no key of the menu's, nor the Q after it.
waits_as_headless() { waits_as_recording "$WORK/window.rec" "$1"; }
wait_for 60 waits_as_headless result || fail "the window never showed the game's result"
# Enter leaves the result for the menu, whose Q ends the room: typed once the menu waits.
keys Return
wait_for 20 eval 'grep -q " 13$" "$WORK/window.rec" && waits_as_headless menu' ||
  fail "Enter did not leave the result for the menu"
keys q
expect_exit 0
expect_member_done "the guest" "$WORK/guest.err"
grep -qx "ended: exit 0 at [0-9]* ms" "$WORK/guest.out" || fail "the guest did not end by the host's Q"

cmp -s "$WORK/window.rec" "$WORK/guest.rec" || fail "the window's and the guest's recordings differ"
grep -q ' 115$' "$WORK/window.rec" || fail "the game never started: $(cat "$WORK/window.rec")"
grep -q ' 119$' "$WORK/window.rec" || fail "the guest's keys never reached the game"
tail -n1 "$WORK/window.rec" | grep -q ' end$' || fail "the recording has no end line"
for who in window guest; do
  "$ORVAN_HEADLESS" --png "$WORK/$who.replay.png" "$WORK/$who.rec" >/dev/null ||
    fail "orvan-headless refused the $who's recording"
done
cmp -s "$WORK/window.replay.png" "$WORK/guest.replay.png" || fail "the recordings replay to other screens"
cmp -s "$WORK/window.replay.png" "$WORK/guest.png" || fail "the guest's screen differs from the replay"

# The result as orvan-headless draws it: the recording's keys up to the host's Enter, run until
# the program waits for the next.
seed=$(awk '$1 == "seed" { print $2 }' "$WORK/window.rec")
grep -E '^[0-9]+ ' "$WORK/window.rec" | head -n -3 |
  "$ORVAN_HEADLESS" --seed "$seed" --png "$WORK/result.expected.png" - >/dev/null ||
  fail "orvan-headless refused the keys up to the result"
differ=$(differing_pixels "$WORK/result.expected.png" "$WORK/result.png")
[[ $differ == 0 ]] || fail "the window's result differs from orvan-headless in $differ pixels"

# A window as the guest of an orvan-headless host: its key steers player 2 in the host's game,
# and closing the window mid-game leaves the room (exit 0); the host plays on to its Q.
# The game starts at 5 s, so the window is in the room by then whatever the machine's load.
{
  echo "300 43"
  for ((i = 1; i <= SLOWER_TO_70; ++i)); do echo "$((300 + i)) 47"; done
  echo "5000 115"
  echo "5100 32"
  echo "9000 27"
  echo "10000 13"
  echo "11000 113"
} >"$WORK/host.keys"
timeout 60 "$ORVAN_HEADLESS" --host "$url" --record "$WORK/host.rec" "$WORK/host.keys" \
  >"$WORK/host.out" 2>"$WORK/host.err" &
GUEST_PID=$!
wait_for 20 test -s "$WORK/host.out" || fail "the headless host gave no invite: $(cat "$WORK/host.err")"
invite=$(head -n1 "$WORK/host.out")
start_game --join "$invite"
# Its place, and once its game runs what it plays as after it.
# The room's code in an invite link, between ?room= and &key=.
code_in() {
  local rest=${1#*room=}
  echo "${rest%%&*}"
}
title_says_seat() { [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - hrac 2, mistnost $(code_in "$invite")"* ]]; }
wait_for 20 title_says_seat || fail "the guest's title is '$(xdotool getwindowname "$WINDOW")'"
wait_for 20 moving || fail "the guest's window shows no game"
# F3 turns the line under the screen to the network figures and back, typing nothing.
screenshot "$WORK/seats.png"
keys F3
figures_shown() {
  screenshot "$WORK/figures.png" &&
    (($(differing_pixels "$WORK/seats.status.png" "$WORK/figures.status.png") > 0))
}
wait_for 20 figures_shown || fail "F3 did not show the network figures under the screen"
keys F3
seats_again() {
  screenshot "$WORK/back.png" &&
    [[ $(differing_pixels "$WORK/seats.status.png" "$WORK/back.status.png") == 0 ]]
}
wait_for 20 seats_again || fail "a second F3 did not bring the seats' line back"
keys w
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0
expect_member_done "the headless host" "$WORK/host.err"
grep -qxF "orvan-headless: Hrac 2 pripojen." "$WORK/host.err" ||
  fail "the host was not told the window arrived: $(cat "$WORK/host.err")"
grep -q ' 119$' "$WORK/host.rec" || fail "the guest window's key never reached the host's game"
! grep -q ' 15616$' "$WORK/host.rec" || fail "the window's F3 reached the room's game"
"$ORVAN_HEADLESS" "$WORK/host.rec" >/dev/null || fail "the host's recording did not replay"
# A window as the guest of an orvan-headless host that leaves (Ctrl+Break) at the game's result:
# the room has ended there, and the window keeps the result, equal to what orvan-headless draws
# from the window's recording, with the reason on its line under the screen, also once made
# fullscreen, until a key is typed.
{
  echo "300 43"
  for ((i = 1; i <= SLOWER_TO_70; ++i)); do echo "$((300 + i)) 47"; done
  echo "5000 115"
  echo "5100 32"
  echo "7000 27"
  echo "8000 break"
} >"$WORK/leaving.keys"
timeout 60 "$ORVAN_HEADLESS" --host "$url" "$WORK/leaving.keys" >"$WORK/leaving.out" \
  2>"$WORK/leaving.err" &
GUEST_PID=$!
wait_for 20 test -s "$WORK/leaving.out" || fail "the leaving host gave no invite: $(cat "$WORK/leaving.err")"
invite=$(head -n1 "$WORK/leaving.out")
start_game --join "$invite" --record "$WORK/left.rec"
title_says_left() {
  [[ $(xdotool getwindowname "$WINDOW") == "Kolvar Orvan - hrac 2, mistnost $(code_in "$invite") - Hostitel odesel: hra skoncila." ]]
}
wait_for 30 title_says_left || fail "the window does not say the host left: '$(xdotool getwindowname "$WINDOW")' $(cat "$WORK/game.err")"
game_running || fail "the window closed itself when the host left: $(cat "$WORK/game.err")"
# The room's recording ends where the room did; its keys run headless to the same result.
wait_for 20 eval 'tail -n1 "$WORK/left.rec" | grep -q " end$"' || fail "the window's recording has no end"
wait_for 20 waits_as_recording "$WORK/left.rec" left ||
  fail "the window does not keep the room's result: $(cat "$WORK/left.stop")"
(($(lit_pixels "$WORK/left.status.png") > 0)) || fail "nothing is written under the window's screen"
cp "$WORK/left.status.png" "$WORK/left.windowed.status.png"
keys alt+Return
fills_display() {
  local geometry WIDTH=0 HEIGHT=0
  geometry=$(xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null) || return 1
  eval "$(grep -E '^(WIDTH|HEIGHT)=[0-9]+$' <<<"$geometry")"
  [[ "${WIDTH}x${HEIGHT}" == 1280x1024 ]] && screenshot "$WORK/full.png" &&
    [[ $(differing_pixels "$WORK/left.expected.png" "$WORK/full.png") == 0 ]] &&
    [[ $(differing_pixels "$WORK/left.windowed.status.png" "$WORK/full.status.png") == 0 ]]
}
wait_for 20 fills_display || fail "fullscreen, the window lost its result or its line under it"
game_running || fail "Alt+Enter let the window go"
code=0
wait "$GUEST_PID" || code=$?
GUEST_PID=""
((code == 255)) || fail "the leaving host ended with $code, not by its Ctrl+Break: $(cat "$WORK/leaving.err")"
keys space
expect_exit 0

echo "a room hosted in the window, and one joined from it: the machines' games alike; a window keeps the result when its host leaves"
