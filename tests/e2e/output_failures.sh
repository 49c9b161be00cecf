#!/usr/bin/env bash
# Both programs when what they print or write cannot be written: standard output full, closed,
# or a pipe whose reader is gone ends them with exit code 2 and one line on standard error (never
# killed by the broken pipe, never 0 in silence); an empty output name is refused; several
# failed outputs are named in one line. Also orvan-headless's --help and --version, and that both
# programs word a fault on their command line alike. No display is needed.
# ORVAN_VERSION is the version --version must name.
source "$(dirname "$0")/window_lib.sh"
unset DISPLAY WAYLAND_DISPLAY

printf 'seed 1\n0 113\n' >"$WORK/quit.keys"

# Runs "$@" with standard output as given by the first word: "full" (/dev/full), "closed", a
# "readerless" pipe, or "file" (kept in OUT); sets CODE, OUT and ERR.
run_to() {
  local to=$1
  shift
  CODE=0
  : >"$WORK/out"
  case $to in
    full) "$@" >/dev/full 2>"$WORK/err" || CODE=$? ;;
    closed) "$@" >&- 2>"$WORK/err" || CODE=$? ;;
    file) "$@" >"$WORK/out" 2>"$WORK/err" || CODE=$? ;;
    readerless)
      # The read end is opened and closed before the program starts, so its first write fails
      # however the two are scheduled.
      rm -f "$WORK/pipe"
      mkfifo "$WORK/pipe"
      exec {reader}<>"$WORK/pipe"
      exec {writer}>"$WORK/pipe"
      exec {reader}<&-
      "$@" >&"$writer" 2>"$WORK/err" || CODE=$?
      exec {writer}>&-
      ;;
  esac
  OUT=$(cat "$WORK/out")
  ERR=$(cat "$WORK/err")
}

# Each row: where standard output goes, the reason the one line names, then the command.
while IFS='|' read -r to reason command; do
  read -ra words <<<"$command"
  program=${words[0]}
  words[0]=${!program}
  name=orvan
  [[ $program == ORVAN_HEADLESS ]] && name=orvan-headless
  run_to "$to" "${words[@]}"
  [[ $CODE == 2 ]] || fail "$command >$to: exit $CODE, expected 2"
  [[ $ERR == "$name: cannot write standard output: $reason" ]] ||
    fail "$command >$to: said '$ERR'"
done <<ROWS
readerless|Broken pipe|ORVAN --help
full|No space left on device|ORVAN --help
closed|Bad file descriptor|ORVAN --version
readerless|Broken pipe|ORVAN --version
readerless|Broken pipe|ORVAN_HEADLESS $WORK/quit.keys
full|No space left on device|ORVAN_HEADLESS $WORK/quit.keys
closed|Bad file descriptor|ORVAN_HEADLESS $WORK/quit.keys
readerless|Broken pipe|ORVAN_HEADLESS --help
closed|Bad file descriptor|ORVAN_HEADLESS --version
ROWS

# As a shell pipes it: whether the reader is gone before the first write or not, never the
# broken pipe's death (141).
for program in "$ORVAN --help" "$ORVAN_HEADLESS $WORK/quit.keys"; do
  read -ra words <<<"$program"
  {
    code=0
    "${words[@]}" 2>/dev/null || code=$?
    echo "$code" >"$WORK/code"
  } | true
  code=$(cat "$WORK/code")
  [[ $code == 0 || $code == 2 ]] || fail "$program | true: exit $code"
done

run_to file "$ORVAN_HEADLESS" --help
[[ $CODE == 0 && $OUT == "usage: orvan-headless "*"--png FILE"*"SCRIPT"* && -z $ERR ]] ||
  fail "orvan-headless --help: exit $CODE, printed '$OUT' '$ERR'"
for option in --size --seed --until --fail-graphics --png --indices --state -h --help --version; do
  [[ $OUT == *" $option"* ]] || fail "orvan-headless --help does not name $option"
done
run_to file "$ORVAN_HEADLESS" --version
[[ $CODE == 0 && $OUT == "orvan-headless $ORVAN_VERSION" && -z $ERR ]] ||
  fail "orvan-headless --version: exit $CODE, printed '$OUT' '$ERR'"

# An output with no name is refused before anything runs.
for option in --png --indices --state; do
  run_to file "$ORVAN_HEADLESS" "$option" '' --state "$WORK/state.json" "$WORK/quit.keys"
  [[ $CODE == 2 && -z $OUT && ! -e $WORK/state.json ]] || fail "$option '': exit $CODE"
  [[ $(head -n1 "$WORK/err") == "orvan-headless: $option needs a file name, not ''" ]] ||
    fail "$option '': said '$ERR'"
done

# Two outputs and standard output failing: one line names all three.
run_to full "$ORVAN_HEADLESS" --png /dev/full --state "$WORK/none/state.json" "$WORK/quit.keys"
expected="orvan-headless: cannot write 3 outputs: '/dev/full' (No space left on device),"
expected+=" '$WORK/none/state.json' (No such file or directory),"
expected+=" standard output (No space left on device)"
[[ $CODE == 2 && $ERR == "$expected" ]] || fail "three failed outputs: exit $CODE, said '$ERR'"

# The same faulty line to both programs: the window's words, each framed its own way.
while IFS= read -r arguments; do
  read -ra words <<<"$arguments"
  run_to file "$ORVAN" "${words[@]}"
  window=${ERR#orvan: }
  window=${window%"; try 'orvan --help'"}
  [[ $CODE == 2 && $window != "$ERR" ]] || fail "orvan $arguments: exit $CODE, said '$ERR'"
  run_to file "$ORVAN_HEADLESS" "$WORK/quit.keys" "${words[@]}"
  [[ $CODE == 2 && $(head -n1 "$WORK/err") == "orvan-headless: $window" ]] ||
    fail "orvan-headless $arguments: exit $CODE, said '$ERR' where the window said '$window'"
done <<'ROWS'
--colour
--colour=red
-x
--help=yes
-h=
--help --colour
--version=1
ROWS
