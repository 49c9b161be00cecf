#!/usr/bin/env bash
# Without a display graphics cannot start: exit code 1 and not a word on either output.
source "$(dirname "$0")/window_lib.sh"

run_without_display() {
  local what=$1 code=0
  shift
  env "$@" "$ORVAN" >"$WORK/out" 2>"$WORK/err" </dev/null || code=$?
  [[ $code == 1 ]] || fail "$what: exit code $code, expected 1"
  [[ ! -s $WORK/out && ! -s $WORK/err ]] ||
    fail "$what: printed '$(cat "$WORK/out" "$WORK/err")'"
}

# No display at all, and no Wayland either (its client library would complain on stderr).
run_without_display "DISPLAY unset" -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR
# A display nobody serves: the socket of a free display number is absent.
number=200
while [[ -e /tmp/.X11-unix/X$number ]]; do number=$((number + 1)); done
run_without_display "DISPLAY :$number" -u WAYLAND_DISPLAY DISPLAY=":$number"
