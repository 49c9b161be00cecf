#!/usr/bin/env bash
# Shared by the window tests: a display of our own (Xvfb), the game in a window on it, keys typed
# through XTEST as a keyboard would, and screenshots of the window scaled back to 640 x 480.
# The caller's environment names the programs: ORVAN (the game), ORVAN_HEADLESS (the same
# program on a virtual screen, for the expected screens) and SEND_CLOSE_REQUEST (what a window
# manager's close button does).
set -euo pipefail

readonly SCREEN_WIDTH=640 SCREEN_HEIGHT=480
WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvan-e2e.XXXXXX")
# The players' own key file is looked for here, so a developer's own keys change no test.
export XDG_CONFIG_HOME="$WORK/config"
XVFB_PID=""
WM_PID=""
GAME_PID=""
WINDOW=""
KEEP_WORK=0
SERVER_PID=""  # the online tests' rooms server
GUEST_PID=""   # and another member of the room, once it runs; empty once it has ended

cleanup() {
  if game_running; then kill -KILL "$GAME_PID" 2>/dev/null || true; fi
  for pid in $GUEST_PID $SERVER_PID; do kill -KILL "$pid" 2>/dev/null || true; done
  if [[ -n $WM_PID ]]; then kill "$WM_PID" 2>/dev/null || true; fi
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  if ((KEEP_WORK)); then echo "screens and logs kept in $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  KEEP_WORK=1
  exit 1
}

# orvan-server (ORVAN_SERVER) on a free port, ended with the rest; its address in SERVER_URL.
start_room_server() {
  "$ORVAN_SERVER" --port 0 --site "$WORK" >"$WORK/server.out" 2>"$WORK/server.err" &
  SERVER_PID=$!
  wait_for 20 test -s "$WORK/server.out" ||
    fail "the server gave no address: $(cat "$WORK/server.err")"
  SERVER_URL=$(head -n1 "$WORK/server.out")
}

# Runs a command every 50 ms until it succeeds, for at most $1 seconds however long each try takes.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.05
  done
}

# -noreset: otherwise the server starts afresh, lock keys and layout included, whenever its last
# client leaves, as between two runs of the game. DISPLAY_DEPTH: bits a pixel (default 24).
start_display() {
  : >"$WORK/display"
  Xvfb -displayfd 3 -noreset -screen 0 "1280x1024x${DISPLAY_DEPTH:-24}" -nolisten tcp \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  wait_for 20 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -n1 "$WORK/display")"
}

# Ends the display, as when the X server goes away; true once it has gone.
stop_display() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
}

# A window manager on the display, for what needs one (fullscreen); the other tests run
# without, as a bare display is the harder case. Openbox names itself on the root window before
# it handles windows, and on a machine whose font caches are stale (a font package's install
# leaves them so) its first start never frames one: a window mapped then waits unseen. So it
# counts as started once a probe window is framed, and a start that frames none within 15 s is
# tried again (the caches built by then).
start_window_manager() {
  local attempt
  for attempt in 1 2 3; do
    openbox --sm-disable >"$WORK/wm.log" 2>&1 &
    WM_PID=$!
    wait_for 20 eval 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
      fail "the window manager did not start: $(cat "$WORK/wm.log")"
    xev -name orvan-wm-probe -event structure >/dev/null 2>&1 &
    local probe=$!
    local framed=0
    wait_for 15 window_managed '^orvan-wm-probe$' && framed=1
    kill "$probe"
    wait "$probe" 2>/dev/null || true
    ((framed)) && return 0
    echo "the window manager framed no window within 15 s (start $attempt)" >&2
    kill "$WM_PID"
    wait "$WM_PID" 2>/dev/null || true
  done
  fail "the window manager framed no window: $(cat "$WORK/wm.log")"
}

# True once the window manager has framed a window titled as the pattern $1 (its frame's extents
# set on it).
window_managed() {
  local id
  id=$(xdotool search --name "$1" 2>/dev/null | head -n1) && [[ -n $id ]] &&
    xprop -id "$id" _NET_FRAME_EXTENTS | grep -q ' = '
}

# True while the game runs; an ended game that has not been waited for is a zombie ("Z").
game_running() {
  [[ -n $GAME_PID ]] || return 1
  local pid name state
  read -r pid name state _ 2>/dev/null <"/proc/$GAME_PID/stat" || return 1
  [[ $state != Z ]]
}

# Starts the game (with the options given) and waits for its window, focused, so that typed
# keys reach it.
start_game() {
  "$ORVAN" "$@" >"$WORK/game.out" 2>"$WORK/game.err" &
  GAME_PID=$!
  # A short replay may be over, and say so in the title, by the time the window is looked for.
  WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kolvar Orvan( - .*)?$' | head -n1) ||
    true
  [[ -n $WINDOW ]] || fail "no window titled Kolvar Orvan appeared"
  xdotool windowfocus --sync "$WINDOW"
  # SDL reads the lock keys' state when it takes the focus; a Num Lock typed before that would
  # count twice.
  sleep 0.3
}

# Types keys (xdotool key names, or key codes for a place on the keyboard).
keys() {
  xdotool key --delay 40 "$@"
}

expect_running() {
  sleep "${1:-0.5}"
  game_running || fail "the game ended: $(cat "$WORK/game.err")"
}

# Starts a game from the menu: S, then Space past the colours screen.
start_play() {
  keys s space
  expect_running 0.3
}

# From the menu, two players at TickDelay 70 (so a game runs for seconds with no key), the game
# started and waited for until its worms move: a guest let in after that steers in play, not in
# the menu, where a guest's keys count for nothing.
readonly SLOWER_TO_70=40  # presses of / from the default speed to TickDelay 70
start_slow_two_player_game() {
  keys plus
  xdotool key --delay 30 $(printf 'slash %.0s' $(seq $SLOWER_TO_70))
  start_play
  moving() {
    screenshot "$WORK/a.png" && sleep 0.1 && screenshot "$WORK/b.png" &&
      [[ $(differing_pixels "$WORK/a.png" "$WORK/b.png") != 0 ]]
  }
  wait_for 20 moving || fail "the game did not start"
}

# True when the game ends within $1 milliseconds; its exit code is then in GAME_CODE.
ends_within() {
  local deadline=$(($(date +%s%N) / 1000000 + $1))
  while game_running; do
    (($(date +%s%N) / 1000000 < deadline)) || return 1
    sleep 0.02
  done
  GAME_CODE=0
  wait "$GAME_PID" || GAME_CODE=$?
  GAME_PID=""
}

# Waits for the game to end and checks its exit code.
expect_exit() {
  local expected=$1 code=0
  wait_for 20 eval '! game_running' || fail "the game did not end (expected exit $expected)"
  wait "$GAME_PID" || code=$?
  GAME_PID=""
  [[ $code == "$expected" ]] || fail "exit code $code, expected $expected"
}

# Waits for the headless member beside the window (GUEST_PID) and checks it ended with 0, or
# fails naming it ($1) with what it wrote on standard error (the file $2).
expect_member_done() {
  local code=0
  wait "$GUEST_PID" || code=$?
  GUEST_PID=""
  ((code == 0)) || fail "$1 ended with $code: $(cat "$2")"
}

# The window's screen as the game drew it, one image pixel a screen pixel: the client area
# without the black around it, scaled down by its whole factor. A window in a room has its line
# of STATUS_ROWS screen rows under the screen, scaled alike, the two centred together.
STATUS_ROWS=0
screenshot() {
  local out=$1 raw="$WORK/raw.png" width height
  import -window "$WINDOW" "$raw" 2>/dev/null || return 1
  read -r width height <<<"$(identify -format '%w %h' "$raw")"
  local scale=$((width / SCREEN_WIDTH)) shownRows=$((SCREEN_HEIGHT + STATUS_ROWS))
  ((height / shownRows < scale)) && scale=$((height / shownRows))
  ((scale >= 1)) || return 1
  local shownWidth=$((SCREEN_WIDTH * scale)) shownHeight=$((SCREEN_HEIGHT * scale))
  local top=$(((height - shownRows * scale) / 2))
  convert "$raw" -crop "${shownWidth}x${shownHeight}+$(((width - shownWidth) / 2))+$top" \
    +repage -sample "${SCREEN_WIDTH}x${SCREEN_HEIGHT}!" "PNG24:$out"
  if ((STATUS_ROWS > 0)); then
    convert "$raw" -crop "${shownWidth}x$((STATUS_ROWS * scale))+$(((width - shownWidth) / 2))+$((top + shownHeight))" \
      +repage -sample "${SCREEN_WIDTH}x${STATUS_ROWS}!" "PNG24:${out%.png}.status.png"
  fi
}

# True when the window shows what orvan-headless draws from the keys of the recording $1 (with
# its seed) where the program then waits for a key; the two pictures are $WORK/$2.expected.png
# and $WORK/$2.png.
waits_as_recording() {
  local seed
  seed=$(awk '$1 == "seed" { print $2 }' "$1")
  grep -E '^[0-9]+ [0-9]' "$1" |
    "$ORVAN_HEADLESS" --seed "$seed" --png "$WORK/$2.expected.png" - >"$WORK/$2.stop" || return 1
  grep -q "^stopped: waiting for a key" "$WORK/$2.stop" && screenshot "$WORK/$2.png" &&
    [[ $(differing_pixels "$WORK/$2.expected.png" "$WORK/$2.png") == 0 ]]
}

# How many pixels of the image $1 are not black.
lit_pixels() { convert "$1" -threshold 10% -format '%[fx:round(mean*w*h)]' info:; }

# How many pixels two images differ in; not a number when they cannot be compared.
# COLOUR_TOLERANCE (a percentage) allows for a display that keeps fewer bits of each colour.
differing_pixels() {
  compare -metric AE ${COLOUR_TOLERANCE:+-fuzz "$COLOUR_TOLERANCE%"} "$1" "$2" null: 2>&1 || true
}

# Waits until the window shows exactly what orvan-headless shows after the given script lines
# ("MS CODE" or "MS 0 SCAN"), which must be the keys the window has been sent.
expect_screen_as_headless() {
  local name=$1
  shift
  local expected="$WORK/$name.expected.png" shown="$WORK/$name.shown.png" differ="?"
  local end=$((SECONDS + 15))
  printf '%s\n' "$@" | "$ORVAN_HEADLESS" --png "$expected" - >/dev/null ||
    fail "$name: orvan-headless failed"
  until screenshot "$shown" && differ=$(differing_pixels "$expected" "$shown") && [[ $differ == 0 ]]; do
    ((SECONDS < end)) || fail "$name: the window differs from orvan-headless in $differ pixels"
    sleep 0.1
  done
}

# A screenshot in $1 once two in a row agree: the screen has stopped changing; false when it
# has not within $2 seconds (15 unless given).
screen_settles() {
  local out=$1 end=$((SECONDS + ${2:-15}))
  screenshot "$out" || fail "no screenshot"
  until sleep 0.2 && screenshot "$WORK/again.png" && [[ $(differing_pixels "$out" "$WORK/again.png") == 0 ]]; do
    ((SECONDS < end)) || return 1
    cp "$WORK/again.png" "$out"
  done
}

settled_screenshot() {
  screen_settles "$1" || fail "the screen never settled"
}

# Waits up to $2 seconds for the game to be over, its screen still for a second (a result waits
# for Enter), and keeps that screen in $1.
game_over_screenshot() {
  local out=$1 end=$((SECONDS + $2))
  # A game still running keeps the screen moving for longer than a settle's own bound.
  until screen_settles "$out" $((end - SECONDS)) && sleep 1 && screenshot "$WORK/again.png" &&
    [[ $(differing_pixels "$out" "$WORK/again.png") == 0 ]]; do
    ((SECONDS < end)) || fail "the game never ended"
  done
}

# Script lines typing each character of $1 at time 0, as expect_screen_as_headless takes them.
typed() {
  local text=$1 i
  for ((i = 0; i < ${#text}; ++i)); do printf '0 %d\n' "'${text:i:1}"; done
}
