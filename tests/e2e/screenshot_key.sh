#!/usr/bin/env bash
# Print Screen in the window: the screen as shown saved as a PNG, one image pixel a game pixel,
# into the user's pictures folder, named by the moment and never over another file, told in one
# line; the key never reaches the game, so the recording holds exactly the other keys. Each shot
# is taken while the program waits for a key, a screen orvan-headless draws from the same keys.
# With Ctrl, Print Screen stays the game's key. A folder that cannot be used is told in one line
# and the game goes on; without a pictures folder in user-dirs.dirs the shot goes to ~/Pictures.
#   (window_lib.sh's programs) screenshot_key.sh
source "$(dirname "$0")/window_lib.sh"

export HOME="$WORK/home"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
start_display

# The lines on standard error that tell a shot; $1 the line's start.
told() { grep -c "^orvan: $1" "$WORK/game.err" || true; }
shots_in() { find "$1" -maxdepth 1 -name 'orvan-*.png' 2>/dev/null | wc -l; }
# The newest shot's path, from the line that tells it.
last_shot() { sed -n "s/^orvan: the screen is saved as '\(.*\)'$/\1/p" "$WORK/game.err" | tail -n1; }
# Waits for the $1-th shot, then checks it is orvan-headless's PNG of the keys given.
expect_shot() {
  local count=$1
  shift
  wait_for 20 eval '(($(told "the screen is saved as") >= count))' ||
    fail "shot $count was not told: $(cat "$WORK/game.err")"
  local shot
  shot=$(last_shot)
  [[ -f $shot ]] || fail "shot $count is told as '$shot', which is no file"
  [[ $(basename "$shot") =~ ^orvan-[0-9]{8}-[0-9]{6}(-[0-9]+)?\.png$ ]] ||
    fail "the shot's name '$(basename "$shot")' is not orvan-YYYYMMDD-HHMMSS.png"
  printf '%s\n' "$@" | "$ORVAN_HEADLESS" --png "$WORK/shot$count.expected.png" - >/dev/null ||
    fail "orvan-headless failed"
  cmp -s "$shot" "$WORK/shot$count.expected.png" ||
    fail "shot $count differs from orvan-headless in $(differing_pixels "$shot" "$WORK/shot$count.expected.png") pixels"
}

# 1. The pictures folder the user's desktop names (not there yet), the run recorded.
echo 'XDG_PICTURES_DIR="$HOME/Obrazky/hry"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
pictures="$HOME/Obrazky/hry"
before=$(date +%Y%m%d%H%M%S)
start_game --record "$WORK/shots.rec"
keys plus
expect_screen_as_headless menu "0 43"
keys Print
expect_shot 1 "0 43"
# Ctrl+Print Screen is the game's key (0 and scan 114), which the menu passes over.
keys ctrl+Print
keys s
# The colours drawn come from the run's seed, which the recording names from its start.
seed="seed $(awk '$1 == "seed" { print $2 }' "$WORK/shots.rec")"
expect_screen_as_headless colours "$seed" "0 43" "0 0 114" "0 115"
# Twice on one screen, most likely in one second: a second name, the first file kept.
keys Print
expect_shot 2 "$seed" "0 43" "0 0 114" "0 115"
keys Print
expect_shot 3 "$seed" "0 43" "0 0 114" "0 115"
after=$(date +%Y%m%d%H%M%S)
(($(shots_in "$pictures") == 3)) || fail "three shots left $(shots_in "$pictures") files: $(ls "$pictures")"
for shot in "$pictures"/*.png; do
  stamp=$(basename "$shot" | sed -E 's/^orvan-([0-9]{8})-([0-9]{6}).*/\1\2/')
  ((stamp >= before && stamp <= after)) || fail "$(basename "$shot") is not named by the moment of its key"
done
# Space starts the game, Esc ends it, Q quits: the recording holds these keys and no other.
keys space
expect_running 0.3
keys Escape
wait_for 20 eval '[[ $(grep -c " 27$" "$WORK/shots.rec") == 1 ]]' || fail "Esc never reached the game"
keys q
expect_exit 0
recorded=$(grep -E '^[0-9]+ [0-9]' "$WORK/shots.rec" | cut -d' ' -f2- | tr '\n' ',')
[[ $recorded == "43,0 114,115,32,27,113," ]] ||
  fail "the recording's keys are '$recorded', not the keys typed without Print Screen"
"$ORVAN_HEADLESS" "$WORK/shots.rec" >/dev/null || fail "the recording did not replay"
(($(told "") == 3)) || fail "standard error says more than the three shots: $(cat "$WORK/game.err")"

# In a replay too, and a replay ended at once by Esc still finishes the shot's file.
start_game --replay "$WORK/shots.rec"
keys Print Escape
expect_exit 0
(($(told "the screen is saved as") == 1)) || fail "a shot in a replay is not told: $(cat "$WORK/game.err")"
identify "$(last_shot)" >/dev/null 2>&1 || fail "the shot in a replay is no whole picture"
(($(shots_in "$pictures") == 4)) || fail "the replay's shot is not in the pictures folder"

# 2. A pictures folder that cannot be made (a file stands in its path): one line, and the game
#    goes on as if the key had not been pressed.
echo "a file" >"$HOME/soubor"
echo 'XDG_PICTURES_DIR="$HOME/soubor/obrazky"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
start_game
keys Print
wait_for 20 eval '(($(told "cannot save the screen in") == 1))' ||
  fail "a folder that cannot be made is not told: $(cat "$WORK/game.err")"
[[ $(wc -l <"$WORK/game.err") == 1 ]] && grep -qx "orvan: cannot save the screen in '$HOME/soubor/obrazky': .*" "$WORK/game.err" ||
  fail "not one line naming the folder: $(cat "$WORK/game.err")"
keys plus plus
expect_screen_as_headless goes_on "0 43" "1 43"
keys q
expect_exit 0

# 3. No pictures folder in user-dirs.dirs: ~/Pictures, made.
rm "$XDG_CONFIG_HOME/user-dirs.dirs"
start_game
keys Print
expect_shot 1
[[ $(dirname "$(last_shot)") == "$HOME/Pictures" ]] || fail "the shot went to $(last_shot), not ~/Pictures"
keys q
expect_exit 0
echo "Print Screen saves the screen as orvan-headless draws it, and types nothing"
