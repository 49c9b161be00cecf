#!/usr/bin/env bash
# The program's command line from outside: --help and --version answer on standard output with
# exit code 0; each bad option or value is refused in one line on standard error with exit code
# 2, before any display is looked for (there is none: the game itself would end with 1).
# ORVAN_VERSION is the version --version must name.
source "$(dirname "$0")/window_lib.sh"

# Runs the game without a display; sets CODE, and OUT and ERR to what it printed.
run() {
  CODE=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$ORVAN" "$@" >"$WORK/out" 2>"$WORK/err" \
    </dev/null || CODE=$?
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

run --version
[[ $CODE == 0 && $OUT == "orvan $ORVAN_VERSION" && -z $ERR ]] ||
  fail "--version: exit $CODE, printed '$OUT' '$ERR'"
run --help
[[ $CODE == 0 && $OUT == "Usage: orvan [OPTION]..."* && -z $ERR ]] ||
  fail "--help: exit $CODE, printed '$OUT' '$ERR'"
run --scale 3 --fullscreen
[[ $CODE == 1 && -z $OUT && $ERR == "orvan: no display was found"* ]] ||
  fail "good options without a display: exit $CODE, printed '$OUT' '$ERR'"

# Each row: the arguments, then what the one line on standard error must name.
while IFS='|' read -r arguments named; do
  read -ra words <<<"$arguments"
  run "${words[@]}"
  [[ $CODE == 2 ]] || fail "$arguments: exit $CODE, expected 2"
  [[ -z $OUT && $(wc -l <"$WORK/err") == 1 ]] || fail "$arguments: printed '$OUT' '$ERR'"
  [[ $ERR == "orvan: "*"$named"*"; try 'orvan --help'" ]] || fail "$arguments: said '$ERR'"
done <<'ROWS'
--window|unknown option '--window'
--fullscreen extra|unexpected argument 'extra'
--scale|--scale needs a value
--scale 9|not '9'
--scale=zero|not 'zero'
--fullscreen=1|--fullscreen takes no value
ROWS
