#!/usr/bin/env bash
# The window as a desktop sees it, under a window manager: its class is the desktop entry's name
# (and the entry's StartupWMClass), so shells match the window to its entry; it lies wholly on
# the desktop, frame and all, at the largest whole factor that fits so (on the 1280 x 1024
# desktop the frame leaves no room for factor 2); and it is never made smaller than the screen.
source "$(dirname "$0")/window_lib.sh"
readonly ENTRY="$(dirname "$0")/../../data/cz.kolvarorvan.Orvan.desktop.in"
readonly APP_ID=$(basename "$ENTRY" .desktop.in)
start_display
start_window_manager

# The class, as xprop shows it, against the entry's name and its StartupWMClass.
check_class() {
  local shown expected="WM_CLASS(STRING) = \"$APP_ID\", \"$APP_ID\""
  shown=$(xprop -id "$WINDOW" WM_CLASS)
  [[ $shown == "$expected" ]] || fail "the window's class: $shown, expected $expected"
  grep -qx "StartupWMClass=$APP_ID" "$ENTRY" || fail "the desktop entry names no StartupWMClass=$APP_ID"
}

# The inside's place and size, and the frame's extents (left, right, top, bottom).
geometry() {
  xwininfo -id "$WINDOW" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
frame() {
  xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g'
}

# The frame wholly on the 1280 x 1024 desktop, the inside at the size given, the frame centred.
check_placed() {
  local width=$1 height=$2 x y w h left right top bottom
  read -r x y w h <<<"$(geometry)"
  read -r left right top bottom <<<"$(frame)"
  [[ -n $bottom ]] || fail "the window manager gave no frame extents"
  ((w == width && h == height)) || fail "$*: the window is ${w}x$h, expected ${width}x$height"
  ((x - left >= 0 && y - top >= 0 && x + w + right <= 1280 && y + h + bottom <= 1024)) ||
    fail "$*: the window at $x,$y (${w}x$h, frame $left $right $top $bottom) is not wholly on the desktop"
  local spare_x=$((1280 - w - left - right)) spare_y=$((1024 - h - top - bottom))
  ((x - left == spare_x / 2 && y - top == spare_y / 2)) ||
    fail "$*: the frame at $((x - left)),$((y - top)), expected centred at $((spare_x / 2)),$((spare_y / 2))"
}

# A size the window reports once it has settled.
size_settles_at() {
  local x y w h
  read -r x y w h <<<"$(geometry)"
  [[ "$w $h" == "$1 $2" ]]
}

for scale in "" "--scale 2" "--scale 1"; do
  # shellcheck disable=SC2086
  start_game $scale
  check_class
  wait_for 5 size_settles_at 640 480 || fail "$scale: the window is $(geometry | cut -d' ' -f3,4)"
  check_placed 640 480 "$scale"
  expect_screen_as_headless "menu${scale// /}" ""
  keys q
  expect_exit 0
done

# Asked to shrink to 300 x 200, the window stays at the screen's size, the whole menu shown.
start_game
xprop -id "$WINDOW" WM_NORMAL_HINTS | grep -q "minimum size: 640 by 480" ||
  fail "no minimum size: $(xprop -id "$WINDOW" WM_NORMAL_HINTS)"
xdotool windowsize "$WINDOW" 300 200
keys plus
expect_screen_as_headless menu-after-shrink "$(typed '+')"
size_settles_at 640 480 || fail "shrunk to $(geometry | cut -d' ' -f3,4)"
keys q
expect_exit 0
