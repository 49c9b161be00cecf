#!/usr/bin/env bash
# Without a display graphics cannot start: exit code 1, nothing on standard output and one line
# of the program's own on standard error saying so. An empty SDL_VIDEODRIVER counts as unset,
# never as leave to run unseen on a driver that shows nobody the window.
source "$(dirname "$0")/window_lib.sh"

run_without_display() {
  local what=$1 code=0
  shift
  timeout 20 env "$@" "$ORVAN" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
  [[ $code == 1 ]] || fail "$what: exit code $code, expected 1"
  [[ ! -s $WORK/out ]] || fail "$what: printed '$(cat "$WORK/out")'"
  [[ $(wc -l <"$WORK/err") == 1 && $(cat "$WORK/err") == "orvan: no display was found"* ]] ||
    fail "$what: standard error held '$(cat "$WORK/err")'"
}

# No display at all, and no Wayland either (its client library would complain on stderr).
run_without_display "DISPLAY unset" -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR
run_without_display "SDL_VIDEODRIVER empty" -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR \
  SDL_VIDEODRIVER=
# A display nobody serves: the socket of a free display number is absent.
number=200
while [[ -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done
run_without_display "DISPLAY :$number" -u WAYLAND_DISPLAY DISPLAY=":$number"
