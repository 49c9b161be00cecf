#!/usr/bin/env bash
# Recordings at their edges in the window: one cut off by a crash replays to its last key, the
# very screen orvan-headless stops on, and the title and one line say it was cut; a replay that
# ends on a blank screen says in the title that it is over; a named pipe is refused at once; a
# run that never started leaves no recording; a recording deleted during the game is told lost.
source "$(dirname "$0")/window_lib.sh"

readonly HEADER='# Kolvar Orvan recording: orvan --replay FILE or orvan-headless FILE'

# Without a display nothing is played, so nothing is kept: the same name can be tried again.
code=0
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$ORVAN" --record "$WORK/none.txt" \
  >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
[[ $code == 1 ]] || fail "--record without a display: exit code $code, expected 1"
[[ ! -e $WORK/none.txt ]] || fail "--record without a display left $(cat "$WORK/none.txt")"

# A named pipe would hold the window for ever: refused in one line before any window opens.
mkfifo "$WORK/pipe"
code=0
timeout 20 "$ORVAN" --replay "$WORK/pipe" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
[[ $code == 2 ]] || fail "--replay of a named pipe: exit code $code, expected 2"
[[ $(wc -l <"$WORK/err") == 1 && $(cat "$WORK/err") == *"a named pipe, not a file" ]] ||
  fail "--replay of a named pipe said '$(cat "$WORK/err")'"

start_display

# Two players steer until 2600 ms; the worms would go on by themselves until one crashes, but the
# recording was cut there, with no end line.
{
  echo "$HEADER"
  printf '%s\n' "version 1" "seed 5" "size 640x480" "0 43" "1 42" "2 42" "3 42" "4 115" "10 32" \
    "300 119" "310 56" "900 100" "1000 54" "1500 120" "1700 50" "2500 97" "2600 52"
  printf '4313 11'  # the line being written when the game was killed
} >"$WORK/cut.txt"
code=0
"$ORVAN_HEADLESS" --png "$WORK/cut.png" "$WORK/cut.txt" >"$WORK/cut.out" || code=$?
[[ $code == 3 && $(cat "$WORK/cut.out") == "stopped: recording cut off at 2600 ms" ]] ||
  fail "orvan-headless on the cut recording: exit $code, '$(cat "$WORK/cut.out")'"

# The title once the replay is over, and the window still on its last screen.
expect_title() {
  local title=$1 shown=""
  wait_for 30 eval 'shown=$(xdotool getwindowname "$WINDOW") && [[ $shown == "$title" ]]' ||
    fail "the title is '$shown', expected '$title'"
}

start_game --replay "$WORK/cut.txt"
expect_title "Kolvar Orvan - zaznam prerusen"
differ="?"
end=$((SECONDS + 30))
until screenshot "$WORK/cut.shown.png" && differ=$(differing_pixels "$WORK/cut.png" "$WORK/cut.shown.png") &&
  [[ $differ == 0 ]]; do
  ((SECONDS < end)) || fail "the cut replay's last screen differs from orvan-headless in $differ pixels"
  sleep 0.2
done
game_running || fail "the replay did not stay on its last screen"
[[ $(cat "$WORK/game.err") == "orvan: the recording was cut off at 2600 ms (it has no end line); its replay ends there" ]] ||
  fail "standard error held '$(cat "$WORK/game.err")'"
keys x
expect_exit 0

# Quit with Q in the menu: the last screen is blank, and only the title tells it is over. Before
# that, + and - in the menu, each shown for a while, so the window is found under its own title.
{
  printf '%s\n' "$HEADER" "version 1" "seed 1" "size 640x480"
  for ms in $(seq 10 10 100); do printf '%d 43\n%d 45\n' "$ms" "$((ms + 5))"; done
  printf '200 113\n200 end\n'
} >"$WORK/quit.txt"
start_game --replay "$WORK/quit.txt"
expect_title "Kolvar Orvan - konec zaznamu"
[[ ! -s $WORK/game.err ]] || fail "a whole replay said '$(cat "$WORK/game.err")'"
keys x
expect_exit 0

# The recording's folder removed in the middle of a game: at the end one line says it is lost.
mkdir "$WORK/games"
start_game --record "$WORK/games/game.txt"
start_play
rm -rf "$WORK/games"
"$SEND_CLOSE_REQUEST" "$WINDOW"
expect_exit 0
[[ $(wc -l <"$WORK/game.err") == 1 && $(cat "$WORK/game.err") == "orvan: the recording '$WORK/games/game.txt' is lost: it was deleted during the game" ]] ||
  fail "after the recording was deleted, standard error held '$(cat "$WORK/game.err")'"
